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
// pTex's KHR_texture_transform (none: set 0 as it is; absent: (0, 0)).
// Without indices the vertices are taken in order; strips and fans become
// triangles of the same winding; degenerate leftovers (a count that is
// not a multiple of 3) are dropped. Corners index positions, coordinates
// and normals alike (m_vi == m_ti == m_ni), except flat normals.
bool buildPrimitive(const TDoc& doc, const CBufferStore& bufs, const TPrimitive& prim, const string& sPath,
                    const TTexRef* pTex, TMeshData& out, TFault& fault);

// Applies a KHR_texture_transform to a coordinate: translation x rotation x
// scale, the matrices of the extension's definition.
TVec2 applyTexTransform(const TTexTransform& tr, const TVec2& uv);

} // namespace gltf
} // namespace Vo3d
