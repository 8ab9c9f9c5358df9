// VoApp: the application object, with the registry that makes the one
// application reachable from the host bridge.
#include <Vo3d.h>

namespace Vo3d {

namespace {
VoApp* l_pVoAppInstance = nullptr;
} // namespace

VoApp::VoApp() {}

// A registered application that goes away takes its registration with it,
// so the host bridge never calls a destroyed object.
VoApp::~VoApp()
{
    logInfo("VoApp::~VoApp()");
    if (l_pVoAppInstance == this)
        l_pVoAppInstance = nullptr;
}

void VoApp::onInit() { logInfo("VoApp::onInit()"); }

void VoApp::onRelease() { logInfo("VoApp::onRelease()"); }

string VoApp::onCmd(const string&) { return "OK"; }

// Command-line hosts are not supported by this engine: does nothing and
// returns 0. A desktop host may override it.
int VoApp::runCmdLine(int, char**, const string&) { return 0; }

// The last call wins; registering over an earlier pointer logs a warning.
void VoApp::setInstance(VoApp* pApp)
{
    if (l_pVoAppInstance)
        logWarn("VoApp::VoApp() : In most case there should be only one VoApp instanciation");
    l_pVoAppInstance = pApp;
}

VoApp* VoApp::getInstance() { return l_pVoAppInstance; }

Sp<VoWinMng> VoApp::getWinMng() { return VoWinMng::getInstance(); }

void VoApp::addWindow(Sp<VoWindow> pWin) { getWinMng()->addWindow(std::move(pWin)); }

} // namespace Vo3d
