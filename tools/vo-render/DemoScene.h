// The built-in demo: generated cube, sphere, grid and plane, the textured
// sample OBJ model, a parallel and a coloured spot light, fog, an inset
// sub-scene with a viewport of its own, a screen showing a second scene
// drawn into a texture, and a heads-up line with the model's name and size.
#pragma once

#include "DemoScreen.h"

#include <Vo3d.h>

namespace vorender {

class DemoScene : public Vo3d::VoScene {
public:
    // sResDir: resource folder holding samples/.
    DemoScene(const std::string& sResDir, const ctl::TSize& viewSize);
    // Builds the objects (needs the engine started); false when the sample
    // model did not load.
    bool build();
    // Turns the showcase objects by the given angle (radians); the glTF
    // sample's animation is posed at the same fraction of its duration.
    void setTurn(float angle);

private:
    std::string m_sResDir;
    ctl::TSize m_viewSize;
    ctl::Sp<Vo3d::VoObject> m_pTurn;
    std::unique_ptr<DemoScreen> m_pScreen;
    std::unique_ptr<Vo3d::VoGltf> m_pGltf;
};

} // namespace vorender
