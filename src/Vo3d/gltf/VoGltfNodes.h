// The node graph of a glTF document and node transforms.
#pragma once

#include "VoGltfDoc.h"

namespace Vo3d {
namespace gltf {

// Deepest node tree read (levels): trees are built and drawn recursively.
constexpr uint32_t K_maxTreeDepth = 1000;

// The graph must be a forest: no node is a child of two parents (or twice
// of one), no node is its own ancestor, no tree is more than
// K_maxTreeDepth levels deep, and a scene lists only root nodes, each once.
// Faults at "nodes[i].children", "nodes[i]" or "scenes[s].nodes".
bool checkNodeGraph(const TDoc& doc, TFault& fault);

// The root nodes to show: the default scene's, else scene 0's, else none.
std::vector<size_t> sceneRoots(const TDoc& doc);

// A node's translation, rotation and scale; a matrix is decomposed. False
// when the matrix is no translation x rotation x scale (shear, projection):
// the values are then the nearest such transform (the columns' lengths
// as scale, the columns made orthonormal as rotation).
bool nodeTRS(const TNode& node, TVec3& pos, TQuat& quat, TVec3& scale);

} // namespace gltf
} // namespace Vo3d
