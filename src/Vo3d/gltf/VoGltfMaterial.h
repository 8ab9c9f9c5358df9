// glTF materials as engine materials (see VoGltf in Vo3d.h for the
// formulas).
#pragma once

#include "VoGltfDoc.h"

namespace Vo3d {
namespace gltf {

// The engine material of a glTF material.
TMaterial engineMaterial(const TMaterialDef& def);
// The material of primitives without one: plain white, not metallic,
// fully rough (the format's default is metallic, which would draw black
// without an environment).
TMaterialDef defaultMaterialDef();

} // namespace gltf
} // namespace Vo3d
