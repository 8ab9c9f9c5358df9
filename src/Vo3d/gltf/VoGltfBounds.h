// World-space bounds of a glTF scene read, for framing it.
#pragma once

#include "VoGltfRead.h"

namespace Vo3d {
namespace gltf {

// Sets r.m_boundsMin/Max/m_hasBounds from the meshes under r.m_roots.
void findBounds(TGltfRead& r);
// A node's translation x rotation x scale.
TMat4 nodeMatrix(const TNodeRead& n);

} // namespace gltf
} // namespace Vo3d
