// Reading accessors: every component type, normalized or not, strided or
// packed, sparse, or without a buffer view (zeros). Each element's offset
// is checked in 64-bit arithmetic against its buffer view before any
// byte is read; faults name the accessor, e.g. "accessors[3].count".
//
// Refused with a fault: an offset (the accessor's, its sparse indices' or
// values', or its buffer view's start in the buffer) that is not a
// multiple of the component size, as the format requires; elements that
// do not fit the view's byteStride or the view itself; float values that
// are NaN or infinite ("accessors[i]: non-finite value": they would break
// bounds and normals); "normalized" on float or unsigned int components;
// sparse indices that do not strictly rise or reach count; and accessors
// whose values, as held here, would pass K_maxReadBytes (refused before
// anything is allocated). The last element may stop short of its last
// column's padding. Index accessors and sparse data are read tightly
// packed: only vertex attributes follow the view's byteStride.
#pragma once

#include "VoGltfBuffers.h"

namespace Vo3d {
namespace gltf {

// Accessor a as floats, count x nComp values in element order. Normalized
// integers map to 0..1 (unsigned) or -1..1 (signed, clamped); other
// integers keep their value. Matrices of 1- and 2-byte components skip
// their column padding. Sparse values replace their elements.
bool readFloats(const TDoc& doc, const CBufferStore& bufs, size_t a, std::vector<float>& out, TFault& fault);
// Accessor a as vertex indices (SCALAR of unsigned 8, 16 or 32 bits, not
// normalized), each checked below vertNum ("accessors[a]": index ... out of
// range). The largest value of the type (a primitive restart elsewhere) is
// an ordinary index here.
bool readIndices(const TDoc& doc, const CBufferStore& bufs, size_t a, uint64_t vertNum, std::vector<uint32_t>& out,
                 TFault& fault);

} // namespace gltf
} // namespace Vo3d
