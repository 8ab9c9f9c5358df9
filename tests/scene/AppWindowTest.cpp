// Application registry, window manager fan-out and window bookkeeping that
// needs no graphics context (no frame is drawn in this executable).
#include <LogCapture.h>
#include <Vo3d.h>

#include <gtest/gtest.h>

using namespace Vo3d;

namespace {

// Checks the shared application pointer, the window manager's list of windows and the bookkeeping
// between windows and scenes, mostly by comparing captured log text line for line. The two
// recording subclasses store each size they receive and then call the base handler, so a test sees
// both the call and its normal effect. The fixture installs a new window manager and clears the
// application pointer before a test, but it does not reset the engine singleton. Several tests
// clear the log after their setup, so that only the lines of the step being checked are compared.
class CountScene : public VoScene {
public:
    std::vector<TSize> m_sizes;
    void onWindowSize(const TSize& sz) override
    {
        m_sizes.push_back(sz);
        VoScene::onWindowSize(sz);
    }
};

class CountWindow : public VoWindow {
public:
    std::vector<TSize> m_sizes;
    int m_initCalls = 0;
    void onWindowSize(const TSize& sz) override
    {
        m_sizes.push_back(sz);
        VoWindow::onWindowSize(sz);
    }
    // Reads the size kept in the configuration, which shows that the base handler ran and not just
    // the override.
    TSize size() const { return m_cfg.m_size; }
};

// Each test gets a fresh window manager and no registered application.
class AppWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A new manager starts with an empty list, so the window indices in a test start at 0
        // whatever earlier tests added.
        VoWinMng::setInstance(makeSp<VoWinMng>());
        clearApp();
    }
    void TearDown() override { clearApp(); }
    static void clearApp()
    {
        votest::LogCapture quiet; // a reset may warn about the earlier pointer
        VoApp::setInstance(nullptr);
    }
};

} // namespace

TEST_F(AppWindow, AppRegistryLastCallWins)
{
    votest::LogCapture log;
    VoApp a, b;
    EXPECT_EQ(log.lines().size(), 0u); // construction neither logs nor registers
    EXPECT_EQ(VoApp::getInstance(), nullptr);
    VoApp::setInstance(&a);
    EXPECT_EQ(log.lines().size(), 0u);
    EXPECT_EQ(VoApp::getInstance(), &a);
    // Replacing a pointer that is already set gives the warning; the first registration, from
    // null, was silent. The single line checked below therefore belongs to this call.
    VoApp::setInstance(&b);
    EXPECT_EQ(VoApp::getInstance(), &b);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0],
              "ctl:WARN:VoApp::VoApp() : In most case there should be only one VoApp instanciation\n");
}

TEST_F(AppWindow, AppDefaults)
{
    votest::LogCapture log;
    {
        // The inner scope ends the application's life before the log is compared, so the
        // destructor's line is part of the expected text.
        VoApp app;
        EXPECT_EQ(app.m_cfg.m_sPathRes, "");
        EXPECT_EQ(app.m_cfg.m_sPathDoc, "");
        EXPECT_EQ(app.onCmd(""), "OK");
        EXPECT_EQ(app.onCmd("anything at all"), "OK");
        EXPECT_EQ(app.runCmdLine(0, nullptr, "cmd"), 0);
        app.onInit();
        app.onRelease();
        EXPECT_EQ(app.getWinMng(), VoWinMng::getInstance());
        auto w = makeSp<VoWindow>();
        app.addWindow(w);
        // The application was never registered, yet its window lands in the shared manager:
        // addWindow passes it on.
        EXPECT_EQ(VoWinMng::getInstance()->getWindow(0), w);
    }
    EXPECT_EQ(log.text(), "ctl:INFO:VoApp::onInit()\nctl:INFO:VoApp::onRelease()\nctl:INFO:VoApp::~VoApp()\n");
}

// Destroying the registered application unregisters it; destroying another
// one leaves the registration alone.
TEST_F(AppWindow, DestroyedAppIsNotLeftRegistered)
{
    votest::LogCapture log;
    VoApp kept;
    {
        VoApp other;
        // Registered while the other application is still alive, so that one's destructor finds a
        // pointer that is not its own and must leave it.
        VoApp::setInstance(&kept);
    }
    EXPECT_EQ(VoApp::getInstance(), &kept);
    {
        VoApp registered;
        VoApp::setInstance(&registered);
    }
    // The earlier registration does not come back: the pointer becomes null, although the first
    // application still exists.
    EXPECT_EQ(VoApp::getInstance(), nullptr);
    EXPECT_EQ(log.count("VoApp::~VoApp()"), 2u);
}

TEST_F(AppWindow, ManagerWindowLookup)
{
    Sp<VoWinMng> mng = VoWinMng::getInstance();
    EXPECT_EQ(mng, VoWinMng::getInstance());
    EXPECT_EQ(mng->m_cfg.m_quitOnKeyEsc, true);
    EXPECT_EQ(mng->getScreenSize(), TSize(0, 0));
    EXPECT_FALSE(mng->initMng(0, nullptr));
    // The base manager's loop returns; one that kept running would hang the test here.
    mng->startMainLoop();
    auto w0 = makeSp<VoWindow>();
    auto w1 = makeSp<VoWindow>();
    mng->addWindow(w0);
    mng->addWindow(w1);
    mng->addWindow(w0); // duplicates are kept
    EXPECT_EQ(mng->getWindow(0), w0);
    EXPECT_EQ(mng->getWindow(1), w1);
    EXPECT_EQ(mng->getWindow(2), w0);
    EXPECT_EQ(mng->getWindow(-1), nullptr);
    EXPECT_EQ(mng->getWindow(3), nullptr);
    // Far past the three entries, to check that a large index is rejected as a small overrun is.
    EXPECT_EQ(mng->getWindow(1 << 30), nullptr);
    mng->onQuit();
    // Quitting empties the list, so an index that was valid before now gives null.
    EXPECT_EQ(mng->getWindow(0), nullptr);
    mng->drawUpdate(0.016f); // no windows: nothing happens
}

TEST_F(AppWindow, ScreenSizeReachesWindowsAndScenes)
{
    votest::LogCapture log;
    Sp<VoWinMng> mng = VoWinMng::getInstance();
    auto w0 = makeSp<CountWindow>();
    auto w1 = makeSp<CountWindow>();
    auto s0 = makeSp<CountScene>();
    auto s1 = makeSp<CountScene>();
    // Adding a scene hands it the window's current size at once, which is the first entry in its
    // list.
    w0->addScene(s0);
    w1->addScene(s1);
    mng->addWindow(w0);
    mng->addWindow(w1);
    log.clear();

    EXPECT_TRUE(mng->onScreenSize(TSize(800, 480)));
    EXPECT_EQ(mng->getScreenSize(), TSize(800, 480));
    ASSERT_EQ(w0->m_sizes.size(), 1u);
    ASSERT_EQ(w1->m_sizes.size(), 1u);
    EXPECT_EQ(w0->size(), TSize(800, 480));
    ASSERT_EQ(s0->m_sizes.size(), 2u); // once from addScene, once now
    EXPECT_EQ(s0->m_sizes[1], TSize(800, 480));
    EXPECT_EQ(s1->m_sizes[1], TSize(800, 480));
    // The order is depth first: a window logs, then its scene, and only then does the next window
    // follow.
    EXPECT_EQ(log.text(), "ctl:INFO:VoWindow::onWindowSize() [800x480]\n"
                          "ctl:INFO:VoScene::onWindowSize() [800x480]\n"
                          "ctl:INFO:VoWindow::onWindowSize() [800x480]\n"
                          "ctl:INFO:VoScene::onWindowSize() [800x480]\n");
}

TEST_F(AppWindow, AddSceneLogsCountAndSizesScene)
{
    votest::LogCapture log;
    CountWindow win;
    EXPECT_EQ(win.m_cfg.m_bkColor, TColor(0, 0, 0, 1));
    EXPECT_EQ(win.m_cfg.m_size, TSize(0, 0));
    EXPECT_FALSE(win.hasInit());
    // The size is set before any scene is added, so addScene has 640 x 360 to pass on.
    win.onWindowSize(TSize(640, 360));
    log.clear();
    auto s = makeSp<CountScene>();
    win.addScene(s);
    win.addScene(makeSp<VoScene>());
    ASSERT_EQ(s->m_sizes.size(), 1u);
    EXPECT_EQ(s->m_sizes[0], TSize(640, 360));
    EXPECT_EQ(win.getScnAry().size(), 2u);
    // The number in brackets is the count before the add: 0 for the first scene, 1 for the second.
    EXPECT_EQ(log.lines()[0], "ctl:INFO:VoWindow::addScene() [0]\n");
    EXPECT_EQ(log.lines()[1], "ctl:INFO:VoScene::onWindowSize() [640x360]\n");
    EXPECT_EQ(log.lines()[2], "ctl:INFO:VoWindow::addScene() [1]\n");

    log.clear();
    win.removeAllScene();
    EXPECT_EQ(win.getScnAry().size(), 0u);
    EXPECT_EQ(log.text(), "ctl:INFO:VoWindow::removeAllScene() -- 2 scenes\n");
}

// releaseWindow: the window's release hook, then the engine release lines;
// the initialised flag is left as it was.
TEST_F(AppWindow, ReleaseWindowLogOrder)
{
    votest::LogCapture log;
    VoWindow win;
    win.addScene(makeSp<VoScene>());
    win.addScene(makeSp<VoScene>());
    log.clear();
    win.releaseWindow();
    EXPECT_EQ(log.text(), "ctl:INFO:VoWindow::onRelease()\n"
                          "ctl:INFO:VoWindow::removeAllScene() -- 2 scenes\n"
                          "ctl:INFO:VoEng::releaseEng()\n"
                          "ctl:INFO:VoRenderEng::releaseEng()\n"
                          "ctl:INFO:VoRenderEng::releaseEng() done.\n"
                          "ctl:INFO:VoEng::releaseEng() done\n");
    EXPECT_EQ(win.getScnAry().size(), 0u);
    // No frame was drawn, so the flag was false before the release as well.
    EXPECT_FALSE(win.hasInit());
}

// With no registered application the first frame only reports the problem:
// the engine is not started and nothing is dereferenced.
TEST_F(AppWindow, FirstFrameWithoutApplication)
{
    votest::LogCapture log;
    auto mng = VoWinMng::getInstance();
    auto pWin = makeSp<VoWindow>();
    mng->addWindow(pWin);
    mng->drawUpdate(0.016f);
    // The window counts as initialised although its start failed; only the engine's own flags show
    // that nothing was started.
    EXPECT_TRUE(pWin->hasInit());
    EXPECT_FALSE(VoEng::getInstance()->hasInit());
    EXPECT_FALSE(VoEng::getInstance()->isEnabled());
    EXPECT_EQ(log.text(), "ctl:INFO:VoWindow::onInit()\n"
                          "ctl:ERROR:VoWindow::onInit() failed: no VoApp instance\n");
    mng->initWindows();
    // initWindows clears the flag rather than starting the window on the spot.
    EXPECT_FALSE(pWin->hasInit());
}

TEST(VoEngFacade, NoRenderAdapterBeforeStart)
{
    votest::LogCapture log;
    // The default texture line is logged at debug level and would be absent from the expected text
    // otherwise.
    log.setLogLevel(L_DBG);
    Sp<VoEng> eng = VoEng::getInstance();
    EXPECT_EQ(eng, VoEng::getInstance());
    EXPECT_FALSE(eng->hasInit());
    EXPECT_FALSE(eng->isEnabled());
    EXPECT_EQ(eng->getCurRenderAdp(), nullptr);
    EXPECT_EQ(eng->getDfltTexAdp(), nullptr);
    EXPECT_EQ(log.lines().size(), 0u);

    // Releasing an engine that never started still runs the whole sequence; with no default
    // texture the address prints as 0x0.
    eng->releaseEng();
    EXPECT_EQ(log.text(), "ctl:INFO:VoEng::releaseEng()\n"
                          "ctl:DEBUG:Default Texture adp removed at 0x0\n"
                          "ctl:INFO:VoRenderEng::releaseEng()\n"
                          "ctl:INFO:VoRenderEng::releaseEng() done.\n"
                          "ctl:INFO:VoEng::releaseEng() done\n");
    EXPECT_FALSE(eng->hasInit());
    EXPECT_FALSE(eng->isEnabled());
}
