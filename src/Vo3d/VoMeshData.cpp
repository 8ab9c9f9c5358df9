// Triangle mesh record: appending elements and splitting quads.
#include "VoRenderAdp.h"

namespace Vo3d {

namespace {

// Corners of the quad copied into the two triangles, per winding flag. Both
// splits cut along the diagonal 1-2.
const int K_trnCCR[2][3] = {{0, 2, 1}, {1, 2, 3}};
const int K_trnCR[2][3] = {{0, 1, 2}, {1, 3, 2}};

} // namespace

void TMeshData::TFaceIdx::triangulate(TFaceIdx& trn0, TFaceIdx& trn1, bool isWindingCCR) const
{
    const int(&tab)[2][3] = isWindingCCR ? K_trnCCR : K_trnCR;
    for (int k = 0; k < 3; k++) {
        trn0.m_verts[k] = m_verts[tab[0][k]];
        trn1.m_verts[k] = m_verts[tab[1][k]];
    }
}

void TMeshData::addVert(const TVec3& v) { m_verts.add(v); }

void TMeshData::addNorm(const TVec3& n) { m_normals.add(n); }

void TMeshData::addTexCo(const TVec2& t) { m_texCords.add(t); }

void TMeshData::addTrian(const TFaceIdx& f) { m_faces.add(f); }

void TMeshData::addQuad(const TFaceIdx& f, bool isWindingCCR)
{
    TFaceIdx trn0, trn1;
    f.triangulate(trn0, trn1, isWindingCCR);
    addTrian(trn0);
    addTrian(trn1);
}

} // namespace Vo3d
