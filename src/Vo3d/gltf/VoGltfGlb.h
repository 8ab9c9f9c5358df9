// The GLB container: a 12-byte header ("glTF", version 2, total length),
// a JSON chunk, then an optional BIN chunk; chunks of unknown types after
// them are skipped. Every length is checked against the file.
#pragma once

#include "VoGltfBuffers.h"

namespace Vo3d {
namespace gltf {

// Whether the bytes start like a GLB file (the magic "glTF").
bool isGlb(const uint8_t* p, size_t n);
// Splits a GLB file into its JSON and BIN chunks (bin empty when there is
// none). False with the fault ("" path, e.g. "GLB: chunk length 400
// exceeds the file") when the header or a chunk disagrees with the file.
bool splitGlb(const uint8_t* p, size_t n, TBytes& json, TBytes& bin, TFault& fault);

} // namespace gltf
} // namespace Vo3d
