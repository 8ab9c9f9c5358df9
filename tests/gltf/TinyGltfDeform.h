// Vertex positions of a glTF primitive deformed by morph targets and skins,
// on tinygltf's data in double precision (reference for the engine's).
#pragma once

#include "TinyGltfWorld.h"

#include <string>
#include <vector>

namespace votest {

// The morph weights node is drawn with: animated (when not empty), else
// node.weights, else its mesh's weights; empty: all zero.
std::vector<double> morphWeights(const tinygltf::Model& model, int node, const std::vector<double>& animated);

// Adds weights[i] times the POSITION displacements of target i of primitive
// p to pos (x, y, z per vertex); targets past the weights weigh 0. False
// with sErr when a target's POSITION is unreadable or of another count.
bool morphPositions(const tinygltf::Model& model, const tinygltf::Primitive& p, const std::vector<double>& weights,
                    std::vector<double>& pos, std::string& sErr);

// Each vertex of pos (model space, x, y, z per vertex) of primitive p to
// sum_k weight_k * world(joint_k) * inverseBind_k * vertex over its
// JOINTS_0 (unsigned byte or short) and WEIGHTS_0 (float, normalized
// unsigned byte or short), the weights scaled to sum 1 when their sum is not
// 0 (with no weight a vertex goes to the origin). worlds gives the joints'
// world transforms; missing inverse bind matrices are identities. False
// with sErr on a skin or an attribute out of range or of the wrong type, or
// a joint the walk did not reach.
bool skinPositions(const tinygltf::Model& model, int skin, const tinygltf::Primitive& p, const TNodeWorlds& worlds,
                   std::vector<double>& pos, std::string& sErr);

} // namespace votest
