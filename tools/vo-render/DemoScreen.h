// The demo's "security camera": a small scene drawn into a texture every
// frame and shown on a screen standing in the main scene.
#pragma once

#include <Vo3d.h>

namespace vorender {

class DemoScreen {
public:
    // Builds the camera scene and its target texture (needs the engine).
    DemoScreen();
    // The sub-scene to add to the main scene (it draws before the main
    // scene's objects, so the screen shows this frame).
    ctl::Sp<Vo3d::VoScene> getScene() const { return m_pScene; }
    // The screen: a framed panel of width w showing the texture, facing +z.
    ctl::Sp<Vo3d::VoObject> makeScreenObj(float w) const;
    // Turns what the camera sees (radians).
    void setTurn(float angle);

private:
    ctl::Sp<Vo3d::VoScene> m_pScene;
    ctl::Sp<Vo3d::VoTexture> m_pTex;
    ctl::Sp<Vo3d::VoObject> m_pSubject;
};

} // namespace vorender
