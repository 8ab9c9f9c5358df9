// The application and window vo-render registers, driven through the same
// calls an Android host makes: initWindows, onScreenSize, drawUpdate.
#pragma once

#include "RenderOptions.h"

#include <Vo3d.h>

namespace vorender {

class RenderWindow : public Vo3d::VoWindow {
public:
    explicit RenderWindow(const RenderOptions& opt) : m_opt(opt) {}
    // False until onInit ran; then whether the engine started and the model loaded.
    bool isEngineUp() const { return m_isEngineUp; }
    bool isModelOK() const { return m_isModelOK; }
    // Triangles of the loaded model (0 for the demo scene).
    size_t modelTriangles() const { return m_nModelTriangles; }
    // False when the animation asked for (--anim) is not in the model.
    bool isAnimOK() const { return m_isAnimOK; }
    void setTurn(float angle);

protected:
    void onInit() override;

private:
    const RenderOptions& m_opt;
    bool m_isEngineUp = false;
    bool m_isModelOK = false;
    size_t m_nModelTriangles = 0;
    bool m_isAnimOK = true;
    std::function<void(float)> m_setTurn;
};

class RenderApp : public Vo3d::VoApp {
public:
    explicit RenderApp(const RenderOptions& opt) : m_opt(opt) {}
    void onInit() override;
    ctl::Sp<RenderWindow> getWindow() const { return m_pWin; }

private:
    const RenderOptions& m_opt;
    ctl::Sp<RenderWindow> m_pWin;
};

} // namespace vorender
