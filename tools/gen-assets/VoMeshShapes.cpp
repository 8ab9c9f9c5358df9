// Generated surfaces (see VoMeshShapes.h).
#include "VoMeshShapes.h"

#include <cmath>

namespace voasset {

namespace {

const double K_pi = 3.14159265358979323846;

// v on the grid of 1/4096; adding 0 turns -0 into +0.
float snap(double v) { return (float)(std::round(v * 4096.0) / 4096.0) + 0.0f; }

// Appends 3 position, 3 normal and 2 texture values per call, which keeps the three arrays in step
// so that one index serves them all. Snapping removes noise such as cos(pi/2) being about 6e-17,
// but leaves normals only nearly unit length: 0.70710678 becomes 2896/4096 = 0.70703125.
void vertex(TShape& s, const double p[3], const double n[3], double u, double v)
{
    for (int k = 0; k < 3; k++) {
        s.m_pos.push_back(snap(p[k]));
        s.m_norm.push_back(snap(n[k]));
    }
    s.m_uv.push_back(snap(u));
    s.m_uv.push_back(snap(v));
}

// The corners must come counter-clockwise as seen from the side the normals point to; swapping two
// of them turns the face around.
void triangle(TShape& s, size_t a, size_t b, size_t c)
{
    s.m_idx.push_back((uint32_t)a);
    s.m_idx.push_back((uint32_t)b);
    s.m_idx.push_back((uint32_t)c);
}

} // namespace

// h is half the edge length. Corners are not shared between sides, since each side needs its own
// normal and picture coordinates: 24 vertices and 36 indices.
TShape cubeShape(float h)
{
    // Per side: the normal n and the picture's axes u (right) and v (up),
    // with u x v = n.
    static const double sides[6][3][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}};
    static const double corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}; // counter-clockwise
    TShape s;
    for (const auto& side : sides) {
        const size_t v0 = s.vertCount();
        const double n[3] = {side[0][0], side[0][1], side[0][2]};
        for (const auto& c : corners) {
            double p[3];
            for (int k = 0; k < 3; k++)
                p[k] = (double)h * (side[0][k] + c[0] * side[1][k] + c[1] * side[2][k]);
            // The picture's v runs downwards, hence 1 - c[1]. For the first side, corner (-1, -1)
            // lies at (h, -h, h) and gets (0, 1), the lower left of the picture.
            vertex(s, p, n, (c[0] + 1) / 2, (1 - c[1]) / 2);
        }
        triangle(s, v0, v0 + 1, v0 + 2);
        triangle(s, v0, v0 + 2, v0 + 3);
    }
    return s;
}

// A flat sx by sz rectangle at y = 0, centred on the origin and facing +y. nx and nz count cells
// and must be at least 1, as both are divisors; 2 by 1 cells give 6 vertices and 4 triangles.
TShape gridShape(float sx, float sz, int nx, int nz)
{
    TShape s;
    const double n[3] = {0, 1, 0};
    for (int k = 0; k <= nz; k++) {
        for (int i = 0; i <= nx; i++) {
            const double u = (double)i / nx, v = (double)k / nz;
            const double p[3] = {sx * (u - 0.5), 0, sz * (v - 0.5)};
            vertex(s, p, n, u, v);
        }
    }
    const size_t row = (size_t)nx + 1;
    for (size_t k = 0; k < (size_t)nz; k++) {
        for (size_t i = 0; i < (size_t)nx; i++) {
            // With nx = 2 a row has 3 vertices, so cell i = 1, k = 0 has a = 1, b = 2, c = 4, d =
            // 5. Going to c (+z) before b (+x) makes the face point to +y.
            const size_t a = k * row + i, b = a + 1, c = a + row, d = c + 1;
            triangle(s, a, c, b);
            triangle(s, b, c, d);
        }
    }
    return s;
}

// Rings run from the +y pole to the -y pole. Column nu repeats the positions of column 0 with u =
// 1 instead of 0, so the picture does not run backwards across the seam. nv must be at least 2: a
// single band gets no triangles.
TShape sphereShape(float r, int nu, int nv)
{
    TShape s;
    for (int j = 0; j <= nv; j++) {
        const double th = K_pi * j / nv;
        for (int i = 0; i <= nu; i++) {
            const double ph = 2 * K_pi * i / nu;
            // The minus on z makes u grow to the right when seen from outside, so the picture is
            // not mirrored; the triangle order below relies on it too.
            const double n[3] = {std::sin(th) * std::cos(ph), std::cos(th), -std::sin(th) * std::sin(ph)};
            const double p[3] = {r * n[0], r * n[1], r * n[2]};
            vertex(s, p, n, (double)i / nu, (double)j / nv);
        }
    }
    // Quads between rings j and j + 1; the one triangle at each pole.
    const size_t row = (size_t)nu + 1;
    for (size_t j = 0; j < (size_t)nv; j++) {
        for (size_t i = 0; i < (size_t)nu; i++) {
            const size_t a = j * row + i, b = a + 1, c = a + row, d = c + 1;
            // In the last band c and d meet at the pole, and in the first band a and b do, so the
            // triangle using both would have no area. With nu = 8 and nv = 4 this leaves 48
            // triangles instead of 64.
            if (j + 1 < (size_t)nv)
                triangle(s, a, c, d);
            if (j > 0)
                triangle(s, a, d, b);
        }
    }
    return s;
}

// R is the distance from the y axis to the middle of the tube and r the tube's radius: R = 2 and r
// = 0.5 reach from 1.5 to 2.5. Vertices repeat at the seam in both directions to carry u = 1 and v
// = 1.
TShape torusShape(float R, float r, int nu, int nv)
{
    TShape s;
    for (int i = 0; i <= nu; i++) {
        const double u = 2 * K_pi * i / nu;
        for (int j = 0; j <= nv; j++) {
            const double v = 2 * K_pi * j / nv;
            const double n[3] = {std::cos(v) * std::cos(u), std::sin(v), std::cos(v) * std::sin(u)};
            const double p[3] = {(R + r * std::cos(v)) * std::cos(u), r * n[1], (R + r * std::cos(v)) * std::sin(u)};
            vertex(s, p, n, (double)i / nu, (double)j / nv);
        }
    }
    // The inner loop goes round the tube, so a row is nv + 1 long and b is the next point round
    // the tube, not along the ring. That is why the triangle order differs from the sphere's.
    const size_t row = (size_t)nv + 1;
    for (size_t i = 0; i < (size_t)nu; i++) {
        for (size_t j = 0; j < (size_t)nv; j++) {
            const size_t a = i * row + j, b = a + 1, c = a + row, d = c + 1;
            triangle(s, a, b, d);
            triangle(s, a, d, c);
        }
    }
    return s;
}

int addShapeMesh(CGltfWriter& w, const std::string& sName, const TShape& s, int material)
{
    TPrimitive p;
    p.m_attributes["POSITION"] = w.addFloats(s.m_pos, EType::Vec3);
    p.m_attributes["NORMAL"] = w.addFloats(s.m_norm, EType::Vec3);
    p.m_attributes["TEXCOORD_0"] = w.addFloats(s.m_uv, EType::Vec2);
    // 65535 is the largest U16 and no index may be it.
    p.m_indices = w.addIndices(s.m_idx, s.vertCount() <= 65535 ? EComp::U16 : EComp::U32);
    p.m_material = material;
    return w.addMesh(sName, {p});
}

} // namespace voasset
