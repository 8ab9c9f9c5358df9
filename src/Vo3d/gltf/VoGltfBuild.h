// Device objects from a glTF read: meshes, textures, materials and models
// shared where the file shares them, an object tree, the file's lights.
// GL thread, engine running.
#pragma once

#include "VoGltfRead.h"

#include <Vo3d.h>

namespace Vo3d {
namespace gltf {

// The root object (named after the file) with the scene's nodes under it.
Sp<VoObject> buildObjects(const TGltfRead& r);
// One light per node under the roots that carries one, placed by the
// node's world transform.
SpAry<VoLight> buildLights(const TGltfRead& r);

} // namespace gltf
} // namespace Vo3d
