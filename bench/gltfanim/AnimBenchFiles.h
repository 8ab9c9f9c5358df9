// The benchmark's animated glTF files, written with the engine's writer.
#pragma once

#include <string>

namespace vobench {

// A tube of 20,000 vertices (100 around, 200 rings along y) skinned to a
// chain of 60 joints, each vertex blended between its two nearest joints;
// one looping animation of 2 s bends every joint. Written to sFile (.glb).
bool writeSkinnedTube(const std::string& sFile);
// A prop of 30 nodes in a binary tree, each with a small cube (one shared
// mesh); one animation of 2 s turns every node and moves the root.
bool writeAnimatedProp(const std::string& sFile);

} // namespace vobench
