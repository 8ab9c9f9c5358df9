// Generated shapes: box, plane, grid, sphere, cylinder and cone. Every face
// goes through the mesh's winding flag, so with the default flag the
// triangles of the closed shapes are counter-clockwise seen from outside.
#include "Vo3d.h"

#include <cmath>
#include <cstdint>

namespace Vo3d {

namespace {

typedef TMeshData::TFaceIdx TFaceIdx;
typedef TFaceIdx::TVertIdx TVertIdx;

// Segments around the axis of the cylinder and the cone.
const int K_N_roundSeg = 24;

// Where a generator's local vertex 0 lands in each of the three arrays; a
// local vertex k uses index base + k in all three.
struct TIdxBase {
    size_t m_v = 0, m_t = 0, m_n = 0;
    TVertIdx at(size_t k) const { return TVertIdx(m_v + k, m_t + k, m_n + k); }
};

TIdxBase idxBaseOf(const TMeshData& m)
{
    TIdxBase b;
    b.m_v = m.m_verts.size();
    b.m_t = m.m_texCords.size();
    b.m_n = m.m_normals.size();
    return b;
}

TFaceIdx makeFace(const TIdxBase& b, size_t i0, size_t i1, size_t i2, size_t i3)
{
    TFaceIdx f;
    f.m_verts[0] = b.at(i0);
    f.m_verts[1] = b.at(i1);
    f.m_verts[2] = b.at(i2);
    f.m_verts[3] = b.at(i3);
    return f;
}

void addVertex(TMeshData& m, const TVec3& pos, const TVec3& norm, const TVec2& texCo)
{
    m.addVert(pos);
    m.addNorm(norm);
    m.addTexCo(texCo);
}

// Counts of a grid of cells: at least one cell each way, and a vertex count
// that an index can hold.
bool isGridCountOK(int N_x, int N_y)
{
    if (N_x < 1 || N_y < 1)
        return false;
    return (size_t)N_x + 1 <= SIZE_MAX / ((size_t)N_y + 1);
}

// Quads of a grid of (N_x + 1) x (N_y + 1) vertices numbered row by row.
// Corners 0 and 1 lie on row i + 1, corners 2 and 3 on row i.
void addGridQuads(TMeshData& m, const TIdxBase& b, size_t N_x, size_t N_y, bool isWindingCCR)
{
    const size_t rowLen = N_x + 1;
    for (size_t i = 0; i < N_y; i++) {
        for (size_t j = 0; j < N_x; j++) {
            const size_t i0 = (i + 1) * rowLen + j;
            const size_t i2 = i * rowLen + j;
            m.addQuad(makeFace(b, i0, i0 + 1, i2, i2 + 1), isWindingCCR);
        }
    }
}

// Adds the triangle (c, a, b) seen with the flag's winding: the one real
// triangle of the quad (c, c, a, b), whose other half has no area.
void addFanTrian(TMeshData& m, const TIdxBase& b, size_t c, size_t i0, size_t i1, bool isWindingCCR)
{
    TFaceIdx trn0, trn1;
    makeFace(b, c, c, i0, i1).triangulate(trn0, trn1, isWindingCCR);
    m.addTrian(trn1);
}

// A positive, finite radius and height.
bool isRoundSizeOK(float R, float h) { return R > 0.0f && h > 0.0f && std::isfinite(R) && std::isfinite(h); }

// Angle in radians of the point at fractional segment s around the axis.
float roundAngle(double s) { return deg2rad((float)(s * (360.0 / K_N_roundSeg))); }

// Unit circle point of segment j; j = K_N_roundSeg gives exactly the point
// of j = 0, so the seams of side and cap share their positions bit for bit.
TVec2 roundPnt(int j)
{
    const float a = roundAngle(j % K_N_roundSeg);
    return TVec2(std::cos(a), std::sin(a));
}

// A flat disc of radius R at height z, facing +z when isTop, else -z:
// centre and K_N_roundSeg rim points, the disc mapped onto the unit square.
void addRoundCap(TMeshData& m, float R, float z, bool isTop, bool isWindingCCR)
{
    const TIdxBase b = idxBaseOf(m);
    const TVec3 norm(0.0f, 0.0f, isTop ? 1.0f : -1.0f);
    addVertex(m, TVec3(0.0f, 0.0f, z), norm, TVec2(0.5f, 0.5f));
    for (int j = 0; j < K_N_roundSeg; j++) {
        const TVec2 c = roundPnt(j);
        addVertex(m, TVec3(R * c.x, R * c.y, z), norm, TVec2(0.5f + 0.5f * c.x, 0.5f + 0.5f * c.y));
    }
    for (size_t j = 0; j < (size_t)K_N_roundSeg; j++) {
        const size_t r0 = 1 + j, r1 = 1 + (j + 1) % K_N_roundSeg;
        if (isTop)
            addFanTrian(m, b, 0, r0, r1, isWindingCCR);
        else
            addFanTrian(m, b, 0, r1, r0, isWindingCCR);
    }
}

} // namespace

void VoMeshData::createCube(const TVec3& sz, const TVec3& ofst)
{
    if (sz.x < 0 || sz.y < 0 || sz.z < 0)
        return;
    struct TQuad {
        size_t m_idx[4];
        TVec3 m_norm;
    };
    const TVec3 corners[8] = {TVec3(-1, 1, -1), TVec3(1, 1, -1),  TVec3(-1, 1, 1),  TVec3(1, 1, 1),
                              TVec3(-1, -1, -1), TVec3(1, -1, -1), TVec3(-1, -1, 1), TVec3(1, -1, 1)};
    const TQuad quads[6] = {
        {{0, 1, 2, 3}, TVec3(0, 1, 0)},  {{6, 7, 4, 5}, TVec3(0, -1, 0)}, {{0, 2, 4, 6}, TVec3(-1, 0, 0)},
        {{2, 3, 6, 7}, TVec3(0, 0, 1)},  {{3, 1, 7, 5}, TVec3(1, 0, 0)},  {{1, 0, 5, 4}, TVec3(0, 0, -1)},
    };
    for (const TVec3& c : corners)
        addVert(c * sz + ofst);
    addTexCo(TVec2(0.0f, 0.0f));
    for (size_t n = 0; n < 6; n++) {
        addNorm(quads[n].m_norm);
        TFaceIdx f;
        for (int k = 0; k < 4; k++)
            f.m_verts[k] = TVertIdx(quads[n].m_idx[k], 0, n);
        addQuad(f, m_cfg.m_isWindingCCR);
    }
}

void VoMeshData::createPlaneXZ(const TRect& rect, const TRect& texRect)
{
    struct TPnt {
        TVec3 m_pos;
        TVec2 m_texCo;
    };
    const TPos &p0 = rect.pos0, &p1 = rect.pos1, &tp0 = texRect.pos0, &tp1 = texRect.pos1;
    const TPnt pnts[4] = {
        {TVec3(p0.x, 0.0f, p0.y), TVec2(tp0.x, 1.0f - tp0.y)},
        {TVec3(p1.x, 0.0f, p0.y), TVec2(tp1.x, 1.0f - tp0.y)},
        {TVec3(p0.x, 0.0f, p1.y), TVec2(tp0.x, 1.0f - tp1.y)},
        {TVec3(p1.x, 0.0f, p1.y), TVec2(tp1.x, 1.0f - tp1.y)},
    };
    for (const TPnt& p : pnts) {
        addVert(p.m_pos);
        addTexCo(p.m_texCo);
    }
    addNorm(TVec3(0.0f, 1.0f, 0.0f));
    TFaceIdx f;
    for (size_t k = 0; k < 4; k++)
        f.m_verts[k] = TVertIdx(k, k, 0);
    addQuad(f, m_cfg.m_isWindingCCR);
}

void VoMeshData::createGridXZ(const TRect& rect, int N_x, int N_y, const TRect& texRect)
{
    if (!isGridCountOK(N_x, N_y))
        return;
    const TSize vsz = rect.getSize(), tsz = texRect.getSize();
    const TVec2 vgsz(vsz.w / (float)N_x, vsz.h / (float)N_y);
    const TVec2 tgsz(tsz.w / (float)N_x, tsz.h / (float)N_y);
    const TVec2 vp0 = vecConv(rect.pos0), tp0 = vecConv(texRect.pos0);
    const TVec3 norm = glm::normalize(TVec3(0.0f, 1.0f, 0.0f));
    for (int64_t y = 0; y <= N_y; y++) {
        for (int64_t x = 0; x <= N_x; x++) {
            const float fx = (float)x, fy = (float)y;
            addVertex(*this, TVec3(vgsz.x * fx + vp0.x, 0.0f, vgsz.y * fy + vp0.y), norm,
                      TVec2(1.0f - (tgsz.x * fx + tp0.x), tgsz.y * fy + tp0.y));
        }
    }
    addGridQuads(*this, TIdxBase(), (size_t)N_x, (size_t)N_y, m_cfg.m_isWindingCCR);
}

void VoMeshData::createSphere(float R, int N_stack, int N_slice)
{
    if (!isGridCountOK(N_slice, N_stack))
        return;
    for (int64_t i = 0; i <= N_stack; i++) {
        const float latt = deg2rad((float)(180.0 / N_stack * (double)i - 90.0));
        const float r = R * std::cos(latt), z = R * std::sin(latt);
        for (int64_t j = 0; j <= N_slice; j++) {
            const float longtt = deg2rad((float)((double)j * (360.0 / N_slice)));
            const TVec3 pos(std::cos(longtt) * r, std::sin(longtt) * r, z);
            // A sphere of radius 0 still gets unit normals (its directions).
            const TVec3 norm = glm::length(pos) > 0.0f
                                   ? glm::normalize(pos)
                                   : TVec3(std::cos(longtt) * std::cos(latt), std::sin(longtt) * std::cos(latt),
                                           std::sin(latt));
            addVertex(*this, pos, norm, TVec2((float)j / (float)N_slice, 1.0f - (float)i / (float)N_stack));
        }
    }
    addGridQuads(*this, TIdxBase(), (size_t)N_slice, (size_t)N_stack, m_cfg.m_isWindingCCR);
}

void VoMeshData::createCylinder(float R, float h)
{
    if (!isRoundSizeOK(R, h))
        return;
    const float z0 = -0.5f * h, z1 = 0.5f * h;
    const TIdxBase b = idxBaseOf(*this);
    // Side: two rings of K_N_roundSeg + 1 vertices (the last repeats the
    // first with s = 1), bottom ring first, as a one-band sphere.
    for (int i = 0; i <= 1; i++) {
        for (int j = 0; j <= K_N_roundSeg; j++) {
            const TVec2 c = roundPnt(j);
            addVertex(*this, TVec3(R * c.x, R * c.y, i == 0 ? z0 : z1), TVec3(c.x, c.y, 0.0f),
                      TVec2((float)j / (float)K_N_roundSeg, 1.0f - (float)i));
        }
    }
    addGridQuads(*this, b, (size_t)K_N_roundSeg, 1, m_cfg.m_isWindingCCR);
    addRoundCap(*this, R, z0, false, m_cfg.m_isWindingCCR);
    addRoundCap(*this, R, z1, true, m_cfg.m_isWindingCCR);
}

void VoMeshData::createCone(float R, float h)
{
    if (!isRoundSizeOK(R, h))
        return;
    const float z0 = -0.5f * h, z1 = 0.5f * h;
    const TIdxBase b = idxBaseOf(*this);
    // Outward normal of the slanted side at the angle a.
    auto sideNorm = [R, h](float a) { return glm::normalize(TVec3(h * std::cos(a), h * std::sin(a), R)); };
    // Base ring of K_N_roundSeg + 1 vertices, then one apex vertex per
    // segment carrying the normal of the segment's middle.
    for (int j = 0; j <= K_N_roundSeg; j++) {
        const TVec2 c = roundPnt(j);
        addVertex(*this, TVec3(R * c.x, R * c.y, z0), sideNorm(roundAngle(j)),
                  TVec2((float)j / (float)K_N_roundSeg, 1.0f));
    }
    const size_t apex0 = (size_t)K_N_roundSeg + 1;
    for (int j = 0; j < K_N_roundSeg; j++) {
        const double s = j + 0.5;
        addVertex(*this, TVec3(0.0f, 0.0f, z1), sideNorm(roundAngle(s)), TVec2((float)(s / K_N_roundSeg), 0.0f));
    }
    for (size_t j = 0; j < (size_t)K_N_roundSeg; j++)
        addFanTrian(*this, b, apex0 + j, j, j + 1, m_cfg.m_isWindingCCR);
    addRoundCap(*this, R, z0, false, m_cfg.m_isWindingCCR);
}

} // namespace Vo3d
