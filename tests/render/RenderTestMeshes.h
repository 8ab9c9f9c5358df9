// Meshes of the render tests and benchmarks (no test framework needed).
#pragma once

#include <VoRenderAdp.h>

namespace rtest {

using namespace Vo3d;

// A quad in the plane z from (x0, y0) to (x1, y1), facing +z (two CCW
// triangles), texture coordinates 0..1, normals +z.
inline TMeshData makeQuad(float x0, float y0, float x1, float y1, float z = 0.0f)
{
    TMeshData m;
    m.m_sName = "quad";
    m.addVert(TVec3(x0, y0, z));
    m.addVert(TVec3(x1, y0, z));
    m.addVert(TVec3(x0, y1, z));
    m.addVert(TVec3(x1, y1, z));
    m.addTexCo(TVec2(0, 0));
    m.addTexCo(TVec2(1, 0));
    m.addTexCo(TVec2(0, 1));
    m.addTexCo(TVec2(1, 1));
    m.addNorm(TVec3(0, 0, 1));
    using V = TMeshData::TFaceIdx::TVertIdx;
    TMeshData::TFaceIdx f0, f1;
    f0.m_verts[0] = V(0, 0, 0);
    f0.m_verts[1] = V(1, 1, 0);
    f0.m_verts[2] = V(3, 3, 0);
    f1.m_verts[0] = V(0, 0, 0);
    f1.m_verts[1] = V(3, 3, 0);
    f1.m_verts[2] = V(2, 2, 0);
    m.addTrian(f0);
    m.addTrian(f1);
    return m;
}

// A grid of n x n cells over [-1, 1]^2 at depth z, two triangles per cell,
// normals +z: 2 n^2 triangles that together cover the square exactly once.
inline TMeshData makeGrid(int n, float z = 0.0f)
{
    TMeshData m;
    m.m_sName = "grid";
    for (int j = 0; j <= n; j++)
        for (int i = 0; i <= n; i++)
            m.addVert(TVec3(-1.0f + 2.0f * (float)i / (float)n, -1.0f + 2.0f * (float)j / (float)n, z));
    m.addNorm(TVec3(0, 0, 1));
    using V = TMeshData::TFaceIdx::TVertIdx;
    auto at = [n](int i, int j) { return (size_t)(j * (n + 1) + i); };
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++) {
            TMeshData::TFaceIdx a, b;
            a.m_verts[0] = V(at(i, j), 0, 0);
            a.m_verts[1] = V(at(i + 1, j), 0, 0);
            a.m_verts[2] = V(at(i + 1, j + 1), 0, 0);
            b.m_verts[0] = V(at(i, j), 0, 0);
            b.m_verts[1] = V(at(i + 1, j + 1), 0, 0);
            b.m_verts[2] = V(at(i, j + 1), 0, 0);
            m.addTrian(a);
            m.addTrian(b);
        }
    return m;
}

} // namespace rtest
