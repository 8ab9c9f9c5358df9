// World-space bounds of a glTF scene read, for framing it.
#pragma once

#include "VoGltfRead.h"

namespace Vo3d {
namespace gltf {

// Sets m.m_boxMin/Max/m_hasBox from the corners of its primitives'
// triangles (vertices no triangle uses do not count).
void meshBounds(TMeshRead& m);
// Sets r.m_boundsMin/Max/m_hasBounds from the boxes of the meshes under
// r.m_roots (meshBounds already run on each).
void findBounds(TGltfRead& r);
// A node's translation x rotation x scale.
TMat4 nodeMatrix(const TNodeRead& n);

} // namespace gltf
} // namespace Vo3d
