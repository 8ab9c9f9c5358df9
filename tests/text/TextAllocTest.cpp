// Drawing unchanged text allocates nothing: the queue, the cache lookup and
// the font-file resolution reuse their storage. Counted with a replaced
// global operator new (the driver's own malloc calls are not C++ news).
#include "TextTestKit.h"

#include <GLTest.h>
#include <LogCapture.h>
#include <core/VoRenderEng.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> g_isCounting{false};
std::atomic<size_t> g_newCount{0};
} // namespace

// Every non-aligned form goes through malloc and free, so that a delete of
// one library always matches a new of another (the driver's JIT among them).
namespace {
void* countedAlloc(std::size_t n) noexcept
{
    if (g_isCounting)
        g_newCount++;
    return std::malloc(n ? n : 1);
}
void* countedAllocOrThrow(std::size_t n)
{
    if (void* p = countedAlloc(n))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t n) { return countedAllocOrThrow(n); }
void* operator new[](std::size_t n) { return countedAllocOrThrow(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return countedAlloc(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return countedAlloc(n); }
// Pairs with the malloc above; the compiler cannot see that pairing.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

using namespace Vo3d;

namespace {

class TextAlloc : public votest::GLTest {};

TEST_F(TextAlloc, UnchangedTextAllocatesNothing)
{
    votest::LogCapture quiet;
    ASSERT_TRUE(VoEng::getInstance()->initEng(shaderDir()));
    VoRenderEng* eng = VoRenderEng::getInstance();
    eng->setViewPort(TRect(0, 0, 200, 120));
    std::vector<Sp<VoText>> texts;
    for (int i = 0; i < 50; i++) {
        texts.push_back(makeSp<VoText>("a longer line of text, item " + std::to_string(i), TVec2(4, 4), TColor(1),
                                       14, votest::dejaVu()));
        texts.push_back(makeSp<VoText>("built-in " + std::to_string(i), TVec2(4, 40), TColor(1), 12,
                                       makeSp<VoText::TFont>()));
    }
    auto frame = [&] {
        for (const Sp<VoText>& t : texts)
            t->onDraw();
        eng->flushText();
        eng->onFrameEnd();
    };
    frame(); // lays out, uploads, grows the queue
    g_newCount = 0;
    g_isCounting = true;
    for (int i = 0; i < 3; i++) {
        texts[0]->m_pos.x += 1.0f; // moving and recolouring are free as well
        texts[1]->m_color.r = 0.5f;
        frame();
    }
    g_isCounting = false;
    EXPECT_EQ(g_newCount.load(), 0u);
    VoEng::getInstance()->releaseEng();
}

} // namespace
