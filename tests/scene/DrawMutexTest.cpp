// Two threads calling one window's onDrawUpdate: the draw mutex makes the
// frame cycles run one after the other. Also run under ThreadSanitizer.
//
// A GL context is current on one thread only, so each thread gets a context
// of its own from the headless host. No application is registered, so the
// engine stays stopped: the cycle's only GL calls are frame start and clear,
// which each thread makes in its own context. The scene's update callback
// runs inside the cycle and writes plain (unsynchronised) data: only the
// window's mutex orders those writes, which ThreadSanitizer checks.
#include <LogCapture.h>
#include <VoHostEGL.h>
#include <Vo3d.h>

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using namespace Vo3d;

namespace {

constexpr int K_framesPerThread = 40;

struct CycleLog {
    std::atomic<int> inside{0};
    std::atomic<int> maxInside{0};
    std::vector<int> order; // written inside the cycle only
};

void drawFrames(VoHostEGL* host, VoWindow& win, unsigned char* pixel, bool* isCurrent)
{
    *isCurrent = voHostMakeCurrent(host);
    if (!*isCurrent)
        return;
    for (int i = 0; i < K_framesPerThread; i++)
        win.onDrawUpdate(0.016f);
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    voHostReleaseCurrent(host);
}

} // namespace

TEST(VoWindowDrawMutex, TwoThreadsRunCyclesOneAfterTheOther)
{
    VoApp::setInstance(nullptr);
    CycleLog log;
    auto scn = makeSp<VoScene>();
    auto win = makeSp<VoWindow>();
    win->m_cfg.m_bkColor = TColor(0.0f, 1.0f, 0.0f, 1.0f);
    int threadOf[2] = {1, 2};
    thread_local int tl_id = 0;
    scn->setOnUpdatCallBack([&](float) {
        int n = ++log.inside;
        int prev = log.maxInside.load();
        while (n > prev && !log.maxInside.compare_exchange_weak(prev, n)) {
        }
        log.order.push_back(tl_id);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        --log.inside;
    });
    {
        votest::LogCapture quiet; // the first cycle runs onInit, which reports the missing application
        win->addScene(scn);
        win->onDrawUpdate(0.0f);
        EXPECT_TRUE(quiet.has("VoWindow::onInit() failed: no VoApp instance"));
    }
    ASSERT_TRUE(win->hasInit());

    VoHostEGL* hosts[2] = {voHostCreate(4, 4), voHostCreate(4, 4)};
    ASSERT_NE(hosts[0], nullptr) << voHostLastError();
    ASSERT_NE(hosts[1], nullptr) << voHostLastError();
    unsigned char px[2][4] = {};
    bool cur[2] = {false, false};
    std::thread t0([&] { tl_id = threadOf[0]; drawFrames(hosts[0], *win, px[0], &cur[0]); });
    std::thread t1([&] { tl_id = threadOf[1]; drawFrames(hosts[1], *win, px[1], &cur[1]); });
    t0.join();
    t1.join();
    voHostDestroy(hosts[0]);
    voHostDestroy(hosts[1]);

    ASSERT_TRUE(cur[0] && cur[1]) << voHostLastError();
    EXPECT_EQ(log.maxInside.load(), 1) << "two frame cycles overlapped";
    // Every call ran its own full cycle: none was skipped or merged.
    ASSERT_EQ(log.order.size(), (size_t)(2 * K_framesPerThread));
    EXPECT_EQ(std::count(log.order.begin(), log.order.end(), 1), K_framesPerThread);
    EXPECT_EQ(std::count(log.order.begin(), log.order.end(), 2), K_framesPerThread);
    // Each thread's frames cleared its own context to the background colour.
    for (auto& p : px) {
        EXPECT_EQ(p[0], 0);
        EXPECT_EQ(p[1], 255);
        EXPECT_EQ(p[2], 0);
    }
    EXPECT_EQ(scn->getFrameCount(), 0u); // the engine is stopped: scenes do not draw
}

// A second caller blocks while the first is inside its cycle, then runs its own.
TEST(VoWindowDrawMutex, SecondCallerWaitsForTheFirst)
{
    VoApp::setInstance(nullptr);
    auto scn = makeSp<VoScene>();
    auto win = makeSp<VoWindow>();
    {
        votest::LogCapture quiet;
        win->addScene(scn);
        win->onDrawUpdate(0.0f);
    }
    std::atomic<bool> firstInside{false}, release{false};
    std::atomic<int> updates{0};
    std::vector<int> order;
    scn->setOnUpdatCallBack([&](float dt) {
        updates++;
        order.push_back(dt < 1.5f ? 1 : 2);
        if (dt < 1.5f) { // the first caller holds the cycle until told to go on
            firstInside = true;
            while (!release)
                std::this_thread::yield();
        }
    });
    VoHostEGL* hosts[2] = {voHostCreate(4, 4), voHostCreate(4, 4)};
    ASSERT_NE(hosts[0], nullptr) << voHostLastError();
    ASSERT_NE(hosts[1], nullptr) << voHostLastError();
    std::atomic<bool> secondDone{false};
    std::thread t0([&] {
        voHostMakeCurrent(hosts[0]);
        win->onDrawUpdate(1.0f);
        voHostReleaseCurrent(hosts[0]);
    });
    while (!firstInside)
        std::this_thread::yield();
    std::thread t1([&] {
        voHostMakeCurrent(hosts[1]);
        win->onDrawUpdate(2.0f);
        secondDone = true;
        voHostReleaseCurrent(hosts[1]);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(secondDone.load()) << "the second cycle ran while the first held the window";
    EXPECT_EQ(updates.load(), 1);
    release = true;
    t0.join();
    t1.join();
    voHostDestroy(hosts[0]);
    voHostDestroy(hosts[1]);
    EXPECT_EQ(updates.load(), 2);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}
