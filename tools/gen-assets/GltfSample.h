// The glTF sample: a parent node turned and raised with two children, a
// cube with a checker texture and a metallic ball, and a directional light
// (KHR_lights_punctual), and animation "Spin" (the parent turning once, the
// ball bouncing; 4 s), in gltf/ of the output folder:
//   scene.glb    one file, the picture in a buffer view;
//   scene.gltf   text, the buffer in scene.bin and the picture in
//                checker.png beside it.
#pragma once

#include <string>

namespace voasset {

// Writes gltf/scene.glb, gltf/scene.gltf and gltf/scene.bin into sDir
// (ending in "/"), which already holds gltf/checker.png; false when a file
// cannot be read or written.
bool writeGltfSample(const std::string& sDir);

} // namespace voasset
