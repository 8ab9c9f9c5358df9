// A scene that shows one model file (OBJ, or glTF: .gltf / .glb), framed by
// the camera with every node transform applied, under a neutral light set;
// it can turn the model about its vertical axis (turntable).
#pragma once

#include <Vo3d.h>

namespace vorender {

// Axis-aligned bounds of the "v" lines of an OBJ file.
struct ModelBounds {
    Vo3d::TVec3 vMin = Vo3d::TVec3(0.0f);
    Vo3d::TVec3 vMax = Vo3d::TVec3(0.0f);
    bool hasPoint = false;
    Vo3d::TVec3 center() const { return (vMin + vMax) * 0.5f; }
    float radius() const;
};
ModelBounds scanObjBounds(const std::string& sFile);

class ModelScene : public Vo3d::VoScene {
public:
    // A glTF file is read here (any thread); an OBJ file only scanned for its bounds.
    ModelScene(const std::string& sModel, const ctl::TSize& viewSize, Vo3d::VoModel::TObjMode mode);
    // Loads the model (needs the engine started); false when the reader failed.
    bool load();
    // Triangles on the device for the loaded model, all child models included.
    size_t triangleCount() const;
    // Turns the model by the given angle (radians) about the vertical axis;
    // a chosen animation is posed at the same fraction of its duration.
    void setTurn(float angle);
    // Plays the glTF animation sAnim (an index, or else a name), looping,
    // moved on by each update until setTurn poses it; false when the model
    // has no such animation.
    bool startAnim(const std::string& sAnim);
    void onUpdate(double deltaT) override;

private:
    void placeCamera(const ctl::TSize& viewSize);
    void addNeutralLights();

    std::string m_sModel;
    Vo3d::VoModel::TObjMode m_mode;
    bool m_isGltf = false;
    bool m_isGltfRead = false;
    Vo3d::VoGltf m_gltf;
    ModelBounds m_bounds;
    ctl::Sp<Vo3d::VoObject> m_pTurn;  // turns about the model's centre
    ctl::Sp<Vo3d::VoObject> m_pModel; // the model, moved so its centre is at the origin
    size_t m_anim = SIZE_MAX;         // the animation played; SIZE_MAX: none
    bool m_isAnimByTurn = false;      // posed by setTurn, not by the updates
};

} // namespace vorender
