// Reference geometry of an animated glTF file, read with tinygltf: what
// tinyGltfWorld() gives (TinyGltfWorld.h), posed by an animation at a time.
//
// Animation `animation` at time t (TinyGltfAnimation.h) sets the nodes'
// translation, rotation and scale (a node with a matrix keeps its matrix)
// and morph weights. Vertices are morphed, then, for a node with a skin,
// placed by its joints alone (the node's own world transform is left out),
// else by the node's world transform (TinyGltfDeform.h). Animation -1 gives
// the pose of the file without animation: skinned and morphed by its own
// weights. m_isMirrored stays that of the node's world transform.
#pragma once

#include "TinyGltfWorld.h"

#include <string>

namespace votest {

TWorldScene tinyGltfPose(const std::string& sFile, int animation, double t);
// The same on a loaded model (one file posed at many times).
TWorldScene tinyGltfPose(const tinygltf::Model& model, int animation, double t);

} // namespace votest
