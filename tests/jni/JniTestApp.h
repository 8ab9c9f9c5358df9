// The application a JNI test host drives: one window that, on its engine
// start, builds a scene with a red cube in front of the camera lit by the
// scene's light, over a blue-grey background. It records what reached it so
// the host can check the bridge from the outside.
#pragma once

#include <Vo3d.h>

#include <atomic>
#include <string>

namespace votest {

// Background colour of the test window, and the same as RGBA8 bytes.
extern const Vo3d::TColor K_jniTestBkColor;
extern const unsigned char K_jniTestBkRGBA[4];

class JniTestWindow : public Vo3d::VoWindow {
public:
    JniTestWindow();
    int initCount() const { return m_initCount; }
    int updateCount() const { return m_updateCount; }
    float lastDeltaT() const { return m_lastDeltaT; }
    Vo3d::TSize size() const { return m_cfg.m_size; }

protected:
    // Starts the engine, then adds the scene.
    void onInit() override;

private:
    std::atomic<int> m_initCount{0};
    std::atomic<int> m_updateCount{0};
    std::atomic<float> m_lastDeltaT{0.0f};
};

// onCmd replies:
//   "throw"          a C++ exception escapes onCmd;
//   "bytes:utf8"     "é中😀" in plain UTF-8 (a four-byte sequence included);
//   "bytes:invalid"  FF "ok" C0 and a lone encoded surrogate (ED A0 80);
//   "bytes:nul"      "a", a NUL byte, "b";
//   anything else    "echo:" + the command.
class JniTestApp : public Vo3d::VoApp {
public:
    void onInit() override;
    std::string onCmd(const std::string& sCmd) override;

    int initCount() const { return m_initCount; }
    std::string lastCmd() const { return m_sLastCmd; }
    Vo3d::Sp<JniTestWindow> window() const { return m_pWin; }

private:
    std::atomic<int> m_initCount{0};
    std::string m_sLastCmd;
    Vo3d::Sp<JniTestWindow> m_pWin;
};

} // namespace votest
