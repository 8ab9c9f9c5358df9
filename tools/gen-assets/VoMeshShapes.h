// Generated surfaces as vertex and index arrays for glTF files: positions,
// normals, texture coordinates (origin at the picture's top left, v down)
// and triangles counter-clockwise seen from outside. Positions, normals and
// texture coordinates lie on a grid of 1/4096 so that a file is the same on
// every machine (libm's sin and cos may differ in the last bit).
// Used by vo-gen-assets, the glTF tests and the benchmarks.
#pragma once

#include "VoGltfWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace voasset {

struct TShape {
    std::vector<float> m_pos, m_norm, m_uv; // 3, 3 and 2 per vertex
    std::vector<uint32_t> m_idx;            // 3 per triangle

    size_t vertCount() const { return m_pos.size() / 3; }
    size_t triCount() const { return m_idx.size() / 3; }
};

// A cube of half size h centred at the origin: 24 vertices (4 per side, one
// normal per side, the whole picture on each side), 36 indices.
TShape cubeShape(float h);
// A plane at y = 0 facing +y, sx by sz centred at the origin, of nx by nz
// cells: (nx + 1) (nz + 1) vertices, 2 nx nz triangles.
TShape gridShape(float sx, float sz, int nx, int nz);
// A sphere of radius r, nu segments around y by nv rings from +y to -y:
// (nu + 1) (nv + 1) vertices (the seam and the poles repeat for the texture
// coordinates), 2 nu (nv - 1) triangles.
TShape sphereShape(float r, int nu, int nv);
// A torus around the y axis, ring radius R and tube radius r, nu segments
// around y by nv around the tube: (nu + 1) (nv + 1) vertices, 2 nu nv
// triangles (nu = 1000, nv = 250: 500,000).
TShape torusShape(float R, float r, int nu, int nv);

// The shape as a mesh of one primitive: POSITION, NORMAL and TEXCOORD_0 as
// floats, U16 indices when they fit (U32 otherwise); returns the mesh.
int addShapeMesh(CGltfWriter& w, const std::string& sName, const TShape& s, int material = -1);

} // namespace voasset
