// Drives the engine the way an application does: a registered VoApp with the
// resource folder, windows whose onInit starts the engine and builds scenes,
// and the window manager's host sequence (initWindows, onScreenSize,
// drawUpdate ..., releaseWindows).
//
//   votest::TestApp app(resDir());                  // registers itself, fresh window manager
//   auto win = makeSp<votest::BuilderWindow>([](votest::BuilderWindow& w) {
//       w.addScene(votest::buildLitCubeScene());
//   });
//   app.addWindow(win);
//   votest::startSurface(TSize(256, 160));          // initWindows + onScreenSize
//   votest::runFrames(3);                           // init, scene init, first drawn frame
#pragma once

#include <Vo3d.h>

#include <functional>
#include <string>

namespace votest {

// A window that starts the engine (VoWindow::onInit) and then runs a builder,
// typically adding scenes. Counts its onInit and onRelease calls.
class BuilderWindow : public Vo3d::VoWindow {
public:
    typedef std::function<void(BuilderWindow&)> TBuild;
    explicit BuilderWindow(TBuild build = nullptr) : m_build(std::move(build)) {}
    int m_initCount = 0;
    int m_releaseCount = 0;

protected:
    void onInit() override;
    void onRelease() override;

private:
    TBuild m_build;
};

// The application object of a test: sets the resource folder, installs a
// fresh window manager and registers itself; unregisters when it goes.
class TestApp : public Vo3d::VoApp {
public:
    explicit TestApp(const std::string& sResDir);
    ~TestApp() override;
};

// The host's sequence when a surface of the given size appears.
void startSurface(const Vo3d::TSize& size);
// n frame ticks of the window manager.
void runFrames(int n, float deltaT = 0.016f);

} // namespace votest
