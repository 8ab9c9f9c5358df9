// One glTF primitive as an engine triangle mesh.
#pragma once

#include "VoGltfBuffers.h"

namespace Vo3d {
namespace gltf {

// Whether primitive mode draws triangles (triangles, strips, fans).
inline bool isTriangleMode(uint32_t mode) { return mode == K_triangles || mode == K_triStrip || mode == K_triFan; }

// The triangles of a primitive with a triangle mode (sPath: its JSON path,
// "meshes[m].primitives[p]"). Positions (POSITION, required, VEC3); normals
// from NORMAL, else flat normals (each triangle's own, all three corners);
// texture coordinates from TEXCOORD_<pTex->texCoordSet()> put through
// pTex's KHR_texture_transform (none: set 0 as it is; absent: m_texCords
// stays empty, which every reader of a TMeshData takes as (0, 0)).
// Without indices the vertices are taken in order; strips and fans become
// triangles of the same winding; degenerate leftovers (a count that is
// not a multiple of 3) are dropped. Corners index positions, coordinates
// and normals alike (m_vi == m_ti == m_ni), except flat normals: one a
// triangle (m_ni is the triangle's number), the unit cross product of
// (p1 - p0, p2 - p0), (0, 0, 1) for a triangle without area. Every
// attribute's count must be POSITION's ("...attributes.NORMAL": count ...);
// a primitive of more triangles than K_maxReadBytes of faces is refused.
bool buildPrimitive(const TDoc& doc, const CBufferStore& bufs, const TPrimitive& prim, const string& sPath,
                    const TTexRef* pTex, TMeshData& out, TFault& fault);

// The bytes buildPrimitive will hold for the primitive at most (the
// mesh's arrays and the largest array read on the way), from the
// accessors' counts alone: a file whose small JSON asks for a huge mesh
// (counts without a buffer view, a long strip of indices) is refused on
// this figure before anything is allocated. Counts past K_maxReadBytes
// count as K_maxReadBytes + 1, so the result cannot overflow and still
// passes that limit.
uint64_t primitiveBytes(const TDoc& doc, const TPrimitive& prim, const TTexRef* pTex);

// Applies a KHR_texture_transform to a coordinate: scale, then rotation,
// then offset: (u, v) -> offset + (cos r * su + sin r * sv, -sin r * su +
// cos r * sv) with (su, sv) = scale * (u, v). The rotation turns the UVs
// counter-clockwise as the picture shows them (v pointing down), which is
// what the extension's words and its example (offset (0, 1), rotation
// pi / 2, scale 0.5: the lower left quarter, turned clockwise) mean; the
// GLSL matrix printed in the extension's text is the transpose of this
// one and would turn the other way.
TVec2 applyTexTransform(const TTexTransform& tr, const TVec2& uv);

} // namespace gltf
} // namespace Vo3d
