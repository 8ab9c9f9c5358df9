// The GLB container: a 12-byte header ("glTF", version 2, total length),
// a JSON chunk, then an optional BIN chunk; chunks of unknown types after
// them are skipped. Every length is checked against the file.
//
// The header's length may be below the file's size (bytes after it are
// ignored: a file padded in transfer still reads) but never above it. The
// chunks must fill that length exactly, chunk headers included. Chunk
// lengths need not be multiples of 4: every read from the bytes copies, so
// an unpadded chunk is read where it lies. A first chunk that is not JSON,
// an empty JSON chunk, a second JSON chunk or a BIN chunk anywhere but
// second is refused.
#pragma once

#include "VoGltfBuffers.h"

namespace Vo3d {
namespace gltf {

// Whether the bytes start like a GLB file (the magic "glTF").
bool isGlb(const uint8_t* p, size_t n);
// Splits a GLB file into its JSON and BIN chunks (bin.m_p null when there
// is no BIN chunk). False with the fault ("" path, e.g. "GLB: chunk length 400
// exceeds the file") when the header or a chunk disagrees with the file.
bool splitGlb(const uint8_t* p, size_t n, TBytes& json, TBytes& bin, TFault& fault);

} // namespace gltf
} // namespace Vo3d
