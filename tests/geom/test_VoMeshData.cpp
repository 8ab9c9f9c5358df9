// Mesh record: appending elements, quad splitting and its winding flag.
#include "MeshCheck.h"

#include <Vo3d.h>

#include <gtest/gtest.h>

using namespace ctl;
using namespace Vo3d;
using namespace geomtest;

namespace {

// Quad corners A, B, C, D with different values in each index field, so a
// mix-up of fields or corners shows.
TFaceIdx quadABCD()
{
    // The tens digit tells the corner and the units digit the field: 0 position, 1 texture, 2
    // normal. So 31 in a result can only be C's texture index.
    TFaceIdx f;
    f.m_verts[0] = TVertIdx(10, 11, 12); // A
    f.m_verts[1] = TVertIdx(20, 21, 22); // B
    f.m_verts[2] = TVertIdx(30, 31, 32); // C
    f.m_verts[3] = TVertIdx(40, 41, 42); // D
    return f;
}

// The corners of quadABCD as faceStr prints them.
const char* const K_A = "10/11/12";
const char* const K_B = "20/21/22";
const char* const K_C = "30/31/32";
const char* const K_D = "40/41/42";

// faceStr prints four corners even for a triangle, so the expected text needs the unused fourth
// one as well.
std::string tri(const char* a, const char* b, const char* c, const char* corner3)
{
    return std::string(a) + " " + b + " " + c + " " + corner3;
}

TEST(TMeshData, AddQuadSplitsByWindingFlag)
{
    // Both splits cut along the diagonal B-C, which the two triangles run through in opposite
    // directions, as a consistent surface requires. The flag swaps the last two corners of each
    // triangle: A C B becomes A B C, and B C D becomes B D C.
    struct TCase {
        bool m_isCCR;
        std::string m_trn0, m_trn1;
    } cases[] = {
        {true, tri(K_A, K_C, K_B, "0/0/0"), tri(K_B, K_C, K_D, "0/0/0")},
        {false, tri(K_A, K_B, K_C, "0/0/0"), tri(K_B, K_D, K_C, "0/0/0")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.m_isCCR);
        TMeshData m;
        m.addQuad(quadABCD(), c.m_isCCR);
        // Fatal, because the next lines index both faces.
        ASSERT_EQ(2u, m.m_faces.size());
        EXPECT_EQ(c.m_trn0, faceStr(m.m_faces.getAry()[0]));
        EXPECT_EQ(c.m_trn1, faceStr(m.m_faces.getAry()[1]));
        // addQuad stores faces without touching the element arrays; the indices here refer to
        // nothing.
        EXPECT_EQ(0u, m.m_verts.size() + m.m_texCords.size() + m.m_normals.size());
    }
}

TEST(TMeshData, TriangulateKeepsCallersCorner3)
{
    // triangulate fills corners 0 to 2 and leaves corner 3 of its outputs alone, so a caller must
    // set that corner beforehand if its value matters.
    for (bool isCCR : {true, false}) {
        TFaceIdx trn0, trn1;
        trn0.m_verts[3] = TVertIdx(1, 2, 3);
        trn1.m_verts[3] = TVertIdx(4, 5, 6);
        quadABCD().triangulate(trn0, trn1, isCCR);
        // The text after the last space is corner 3.
        EXPECT_EQ("1/2/3", faceStr(trn0).substr(faceStr(trn0).rfind(' ') + 1)) << isCCR;
        EXPECT_EQ("4/5/6", faceStr(trn1).substr(faceStr(trn1).rfind(' ') + 1)) << isCCR;
    }
}

// Geometric meaning of the flag: a unit quad laid out row by row in the xy
// plane, walk 0 -> 2 -> 3 -> 1 counter-clockwise seen from +z.
TEST(TMeshData, WindingFlagOrientsTriangles)
{
    for (bool isCCR : {true, false}) {
        TMeshData m;
        m.addVert(TVec3(0, 1, 0)); // 0
        m.addVert(TVec3(1, 1, 0)); // 1
        m.addVert(TVec3(0, 0, 0)); // 2
        m.addVert(TVec3(1, 0, 0)); // 3
        TFaceIdx q;
        for (size_t k = 0; k < 4; k++)
            q.m_verts[k] = TVertIdx(k, 0, 0);
        m.addQuad(q, isCCR);
        // With the flag true the first triangle is 0, 2, 1: its edges (0,-1,0) and (1,0,0) have
        // the cross product z = +1, twice the triangle's area. Swapping two corners turns the
        // sign.
        for (const TFaceIdx& f : m.m_faces.getAry())
            EXPECT_EQ(isCCR ? 1.0f : -1.0f, faceCross(m, f).z) << faceStr(f);
    }
}

TEST(TMeshData, AddTrianKeepsAllCornersAndUncheckedIndices)
{
    TMeshData m;
    m.addVert(TVec3(1, 2, 3));
    TFaceIdx f;
    f.m_verts[0] = TVertIdx(1, 0, 0); // position index == size: no element
    f.m_verts[1] = TVertIdx(0, 5, 6);
    f.m_verts[2] = TVertIdx(0, 0, 0);
    f.m_verts[3] = TVertIdx(7, 8, 9);
    // Indices are stored as given, so a caller who needs valid ones must check them, as
    // indicesInRange does.
    m.addTrian(f);
    ASSERT_EQ(1u, m.m_faces.size());
    EXPECT_EQ("1/0/0 0/5/6 0/0/0 7/8/9", faceStr(m.m_faces.getAry()[0]));
}

TEST(TMeshData, AppendsInOrder)
{
    // The three element arrays grow independently, here to 2, 1 and 3 entries.
    TMeshData m;
    m.addVert(TVec3(1, 0, 0));
    m.addVert(TVec3(2, 0, 0));
    m.addNorm(TVec3(0, 1, 0));
    m.addTexCo(TVec2(0.25f, 0.5f));
    m.addTexCo(TVec2(0.75f, 1));
    m.addTexCo(TVec2(1, 1));
    EXPECT_EQ(TVec3(2, 0, 0), m.m_verts.getAry()[1]);
    EXPECT_EQ(1u, m.m_normals.size());
    EXPECT_EQ(TVec2(0.75f, 1), m.m_texCords.getAry()[1]);

    // Copies copy every array.
    m.m_sName = "copy me";
    // Gives the face array an entry too, so that the copy below is tested with no array empty.
    m.addTrian(triSame(0, 1, 0));
    const TMeshData c = m;
    EXPECT_EQ("copy me", c.m_sName);
    EXPECT_EQ(m.m_verts.getAry(), c.m_verts.getAry());
    EXPECT_EQ(m.m_texCords.getAry(), c.m_texCords.getAry());
    EXPECT_EQ(m.m_normals.getAry(), c.m_normals.getAry());
    ASSERT_EQ(1u, c.m_faces.size());
    EXPECT_EQ(faceStr(m.m_faces.getAry()[0]), faceStr(c.m_faces.getAry()[0]));
}

TEST(TMeshData, Defaults)
{
    EXPECT_EQ("0/0/0 0/0/0 0/0/0 0/0/0", faceStr(TFaceIdx()));
    const VoMeshData m;
    EXPECT_TRUE(m.m_sName.empty());
    EXPECT_EQ(0u, m.m_verts.size());
    EXPECT_EQ(0u, m.m_texCords.size());
    EXPECT_EQ(0u, m.m_normals.size());
    EXPECT_EQ(0u, m.m_faces.size());
    // Shapes are generated with this winding unless the caller clears the flag first.
    EXPECT_TRUE(m.m_cfg.m_isWindingCCR);
}

} // namespace
