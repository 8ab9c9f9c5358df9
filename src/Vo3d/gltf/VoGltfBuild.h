// Device objects from a glTF read: meshes, textures, materials and models
// shared where the file shares them, an object tree, the file's lights.
// GL thread, engine running.
#pragma once

#include "VoGltfRead.h"

#include <Vo3d.h>

namespace Vo3d {
namespace gltf {

class CAnimPlayer;

// The root object (named after the file) with the scene's nodes under it,
// and the player of its animations (which takes r's animations, skins and
// vertex deformations).
Sp<VoObject> buildObjects(TGltfRead& r, Sp<CAnimPlayer>& pPlayer);
// One light per node under the roots that carries one, placed by the
// node's world transform.
SpAry<VoLight> buildLights(const TGltfRead& r);

} // namespace gltf
} // namespace Vo3d
