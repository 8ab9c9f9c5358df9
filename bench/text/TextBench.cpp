// One 800 x 480 frame of the lit cube scene with 100 text items, on the
// headless host, glFinish included (real time = wall clock of the frame;
// CPU = this thread only, the driver's rasteriser threads not counted):
//   no text; 100 unchanged TrueType texts; 100 unchanged built-in texts;
//   100 texts moved and recoloured every frame (same strings); 100 texts
//   whose strings change every frame.
//   EGL_PLATFORM=surfaceless build/<dir>/bench/text/bench_text
#include "SceneBuilders.h"
#include "SceneHarness.h"

#include <BenchHost.h>

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace Vo3d;

namespace {

constexpr int W = 800;
constexpr int H = 480;
constexpr int K_items = 100;

enum class TE_Case { none, trueType, builtin, moving, changing };

std::string resDir()
{
    const char* p = std::getenv("VOENG_RES_DIR");
    return p ? p : VOENG_RES_DIR_DEFAULT;
}

// Five columns of twenty lines, about twenty characters each.
std::vector<Sp<VoText>> makeTexts(TE_Case c)
{
    std::vector<Sp<VoText>> texts;
    if (c == TE_Case::none)
        return texts;
    Sp<VoText::TFont> font = makeSp<VoText::TFont>();
    if (c != TE_Case::builtin)
        font->m_sName = votest::K_sDejaVu;
    for (int i = 0; i < K_items; i++) {
        const TVec2 pos(10.0f + 155.0f * (float)(i % 5), 460.0f - 22.0f * (float)(i / 5));
        texts.push_back(makeSp<VoText>("Item " + std::to_string(i) + ": score 1234", pos,
                                       TColor(1.0f, 0.9f, 0.2f, 1.0f), 14, font));
    }
    return texts;
}

// The per-frame change of the moving and changing cases.
void changeTexts(TE_Case c, std::vector<Sp<VoText>>& texts, int frame)
{
    for (size_t i = 0; i < texts.size(); i++) {
        VoText& t = *texts[i];
        if (c == TE_Case::moving) {
            t.m_pos.x += (frame % 2 == 0) ? 1.0f : -1.0f;
            t.m_color.g = 0.5f + 0.001f * (float)(frame % 100);
        } else if (c == TE_Case::changing) {
            t.m_sText = "Item " + std::to_string(i) + ": score " + std::to_string(frame);
        }
    }
}

void runTextBench(benchmark::State& st, TE_Case c)
{
    const CBenchHost host(st, W, H);
    if (!host)
        return;
    {
        votest::TestApp app(resDir());
        std::vector<Sp<VoText>> texts = makeTexts(c);
        app.addWindow(makeSp<votest::BuilderWindow>([&](votest::BuilderWindow& w) {
            Sp<VoScene> scn = votest::buildLitCubeScene();
            for (const Sp<VoText>& t : texts)
                scn->addText(t);
            w.addScene(scn);
        }));
        votest::startSurface(TSize(W, H));
        votest::runFrames(4); // engine start, scene start, first frames (atlas filled)
        glFinish();
        if (!VoEng::getInstance()->isEnabled()) {
            st.SkipWithError("the engine did not start (shader folder?)");
        } else {
            int frame = 0;
            for (auto _ : st) {
                changeTexts(c, texts, frame++);
                VoWinMng::getInstance()->drawUpdate(0.016f);
                glFinish();
            }
        }
        VoWinMng::getInstance()->releaseWindows();
    }
}

void BM_Frame_NoText(benchmark::State& st) { runTextBench(st, TE_Case::none); }
void BM_Frame_100Unchanged_TrueType(benchmark::State& st) { runTextBench(st, TE_Case::trueType); }
void BM_Frame_100Unchanged_Builtin(benchmark::State& st) { runTextBench(st, TE_Case::builtin); }
void BM_Frame_100Moved_TrueType(benchmark::State& st) { runTextBench(st, TE_Case::moving); }
void BM_Frame_100Changing_TrueType(benchmark::State& st) { runTextBench(st, TE_Case::changing); }

} // namespace

BENCHMARK(BM_Frame_NoText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame_100Unchanged_TrueType)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame_100Unchanged_Builtin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame_100Moved_TrueType)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame_100Changing_TrueType)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
