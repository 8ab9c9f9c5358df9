// Application-side test harness (see SceneHarness.h).
#include "SceneHarness.h"

#include <LogCapture.h>

using namespace Vo3d;

namespace votest {

void BuilderWindow::onInit()
{
    // The base call comes first because it starts the engine. Meshes and textures that the builder
    // makes before that would hold no device object and draw nothing.
    VoWindow::onInit();
    m_initCount++;
    if (m_build)
        m_build(*this);
}

void BuilderWindow::onRelease()
{
    m_releaseCount++;
    VoWindow::onRelease();
}

TestApp::TestApp(const std::string& sResDir)
{
    m_cfg.m_sPathRes = sResDir;
    VoWinMng::setInstance(makeSp<VoWinMng>());
    LogCapture quiet; // an earlier registration would only add a warning
    VoApp::setInstance(this);
}

TestApp::~TestApp()
{
    LogCapture quiet;
    // Swapping in an empty manager drops this one's hold on the test's windows, so the next test
    // does not start with them.
    VoWinMng::setInstance(makeSp<VoWinMng>());
    VoApp::setInstance(nullptr);
}

void startSurface(const TSize& size)
{
    Sp<VoWinMng> mng = VoWinMng::getInstance();
    // Windows are initialised before the size is reported, in the order the host uses.
    mng->initWindows();
    mng->onScreenSize(size);
}

void runFrames(int n, float deltaT)
{
    for (int i = 0; i < n; i++)
        VoWinMng::getInstance()->drawUpdate(deltaT);
}

} // namespace votest
