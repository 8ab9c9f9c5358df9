// Sub-mesh extraction and the debug dump.
#include "LogCapture.h"
#include "MeshCheck.h"

#include <Vo3d.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <vector>

using namespace ctl;
using namespace Vo3d;
using namespace geomtest;

namespace {

const TVec3 K_P[4] = {TVec3(0, 0, 0), TVec3(1, 0, 0), TVec3(0, 1, 0), TVec3(0, 0, 1)};

// Positions P0..P3, one texture coordinate, one normal, faces (2, 3, 1) and
// (1, 3, 0) in position indices, texture and normal index 0 everywhere.
class SubMeshTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const TVec3& p : K_P)
            m_src.addVert(p);
        m_src.addTexCo(TVec2(0.5f, 0.25f));
        m_src.addNorm(TVec3(0, 0, 1));
        m_src.addTrian(posTri(2, 3, 1));
        m_src.addTrian(posTri(1, 3, 0));
    }
    static TFaceIdx posTri(size_t a, size_t b, size_t c)
    {
        TFaceIdx f;
        f.m_verts[0] = TVertIdx(a, 0, 0);
        f.m_verts[1] = TVertIdx(b, 0, 0);
        f.m_verts[2] = TVertIdx(c, 0, 0);
        f.m_verts[3] = TVertIdx(7, 8, 9); // never copied
        return f;
    }
    // A copied face: position indices a, b, c, the rest 0, corner 3 zero.
    static std::string posTriStr(size_t a, size_t b, size_t c)
    {
        return std::to_string(a) + "/0/0 " + std::to_string(b) + "/0/0 " + std::to_string(c) + "/0/0 0/0/0";
    }

    VoMeshData m_src;
    TMeshData m_out;
};

TEST_F(SubMeshTest, WholeRunRenumbersInOrderOfFirstUse)
{
    m_src.getSubMesh(m_out, 0, 2);
    EXPECT_EQ((std::vector<TVec3>{K_P[2], K_P[3], K_P[1], K_P[0]}), m_out.m_verts.getAry());
    EXPECT_EQ(std::vector<TVec2>{TVec2(0.5f, 0.25f)}, m_out.m_texCords.getAry());
    EXPECT_EQ(std::vector<TVec3>{TVec3(0, 0, 1)}, m_out.m_normals.getAry());
    EXPECT_EQ((std::vector<std::string>{posTriStr(0, 1, 2), posTriStr(2, 1, 3)}), faceStrs(m_out));
}

TEST_F(SubMeshTest, SecondFaceOnly)
{
    m_src.getSubMesh(m_out, 1, 1);
    EXPECT_EQ((std::vector<TVec3>{K_P[1], K_P[3], K_P[0]}), m_out.m_verts.getAry());
    EXPECT_EQ((std::vector<std::string>{posTriStr(0, 1, 2)}), faceStrs(m_out));
    EXPECT_EQ(1u, m_out.m_texCords.size());
    EXPECT_EQ(1u, m_out.m_normals.size());
}

// Runs that reach past the last face copy only the faces that exist; the
// face range never wraps around to the start.
TEST_F(SubMeshTest, RangesAtAndPastTheEnd)
{
    struct TCase {
        size_t m_strt, m_N, m_nFaces, m_nVerts;
    } cases[] = {
        {0, 0, 0, 0},       {1, 0, 0, 0},        {1, 5, 1, 3},        {2, 1, 0, 0},
        {9, 3, 0, 0},       {1, SIZE_MAX, 1, 3}, {SIZE_MAX, 2, 0, 0}, {SIZE_MAX - 1, 4, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.m_strt) + "+" + std::to_string(c.m_N));
        TMeshData out;
        out.m_sName = "kept";
        m_src.getSubMesh(out, c.m_strt, c.m_N);
        EXPECT_EQ("kept", out.m_sName);
        EXPECT_EQ(c.m_nFaces, out.m_faces.size());
        EXPECT_EQ(c.m_nVerts, out.m_verts.size());
        EXPECT_EQ(c.m_nFaces ? 1u : 0u, out.m_texCords.size());
    }
}

// Indices without an element still get their own new index, holding the
// zero vector; equal ones share it.
TEST_F(SubMeshTest, MissingElementsBecomeZeroVectors)
{
    TFaceIdx f;
    f.m_verts[0] = TVertIdx(0, 0, 0);
    f.m_verts[1] = TVertIdx(SIZE_MAX, 3, 1);
    f.m_verts[2] = TVertIdx(4, SIZE_MAX, 1);
    m_src.addTrian(f);
    m_src.getSubMesh(m_out, 2, 1);
    EXPECT_EQ((std::vector<TVec3>{K_P[0], TVec3(0, 0, 0), TVec3(0, 0, 0)}), m_out.m_verts.getAry());
    EXPECT_EQ((std::vector<TVec2>{TVec2(0.5f, 0.25f), TVec2(0, 0), TVec2(0, 0)}), m_out.m_texCords.getAry());
    EXPECT_EQ((std::vector<TVec3>{TVec3(0, 0, 1), TVec3(0, 0, 0)}), m_out.m_normals.getAry());
    EXPECT_EQ((std::vector<std::string>{"0/0/0 1/1/1 2/2/1 0/0/0"}), faceStrs(m_out));
}

// The source as its own destination: the run read is the one before the call.
TEST_F(SubMeshTest, IntoItself)
{
    m_src.getSubMesh(m_src, 0, 2);
    ASSERT_EQ(4u, m_src.m_faces.size());
    EXPECT_EQ(posTriStr(0, 1, 2), faceStr(m_src.m_faces.getAry()[2]));
    EXPECT_EQ(posTriStr(2, 1, 3), faceStr(m_src.m_faces.getAry()[3]));
    EXPECT_EQ(8u, m_src.m_verts.size());
    EXPECT_EQ(K_P[2], m_src.m_verts.getAry()[4]);
}

//--------------------------------------------------------------------------
// Against a plain ordered-map renumbering, on runs that exercise both the
// flat table (dense indices) and the map (sparse or huge indices).
//--------------------------------------------------------------------------

// The renumbering as first described: one ordered map per attribute.
void referenceSubMesh(const TMeshData& src, TMeshData& out, size_t strt, size_t N)
{
    std::map<size_t, size_t> maps[3];
    std::vector<size_t> oris[3];
    auto lnk = [&](int a, size_t idx) {
        auto it = maps[a].find(idx);
        if (it != maps[a].end())
            return it->second;
        const size_t n = oris[a].size();
        oris[a].push_back(idx);
        maps[a][idx] = n;
        return n;
    };
    for (size_t i = strt; i < src.m_faces.size() && i - strt < N; i++) {
        const TFaceIdx& f = src.m_faces.getAry()[i];
        TFaceIdx g;
        for (int k = 0; k < 3; k++)
            g.m_verts[k] = TVertIdx(lnk(0, f.m_verts[k].m_vi), lnk(1, f.m_verts[k].m_ti), lnk(2, f.m_verts[k].m_ni));
        out.addTrian(g);
    }
    for (size_t i : oris[0]) {
        TVec3 v(0.0f);
        src.m_verts.getAt(i, v);
        out.addVert(v);
    }
    for (size_t i : oris[1]) {
        TVec2 v(0.0f);
        src.m_texCords.getAt(i, v);
        out.addTexCo(v);
    }
    for (size_t i : oris[2]) {
        TVec3 v(0.0f);
        src.m_normals.getAt(i, v);
        out.addNorm(v);
    }
}

struct TIdxGen {
    size_t m_lo, m_spread; // indices m_lo .. m_lo + m_spread - 1
    int m_pctHuge;         // percentage of indices far past every array
};

VoMeshData randomMesh(std::mt19937& rng, size_t nFaces, const TIdxGen& gen)
{
    VoMeshData m;
    std::uniform_real_distribution<float> uf(-10, 10);
    for (size_t i = 0; i < 500; i++) {
        m.addVert(TVec3(uf(rng), uf(rng), uf(rng)));
        m.addNorm(TVec3(uf(rng), uf(rng), uf(rng)));
        m.addTexCo(TVec2(uf(rng), uf(rng)));
    }
    std::uniform_int_distribution<size_t> ui(0, gen.m_spread - 1);
    std::uniform_int_distribution<int> pct(0, 99);
    auto idx = [&]() { return pct(rng) < gen.m_pctHuge ? SIZE_MAX - ui(rng) : gen.m_lo + ui(rng); };
    for (size_t i = 0; i < nFaces; i++) {
        TFaceIdx f;
        for (int k = 0; k < 4; k++)
            f.m_verts[k] = TVertIdx(idx(), idx(), idx());
        m.addTrian(f);
    }
    return m;
}

TEST(SubMeshReference, RandomRunsMatchOrderedMapRenumbering)
{
    const TIdxGen gens[] = {
        {0, 500, 0},      // dense, inside the arrays
        {480, 40, 0},     // dense, partly past the end
        {0, 1u << 20, 0}, // sparse: far too wide for a flat table
        {100, 300, 5},    // dense with a few huge indices
        {0, 3, 50},       // very few distinct indices, half of them huge
    };
    std::mt19937 rng(777);
    for (const TIdxGen& g : gens) {
        SCOPED_TRACE(std::to_string(g.m_lo) + "+" + std::to_string(g.m_spread) + " huge%" +
                     std::to_string(g.m_pctHuge));
        const VoMeshData src = randomMesh(rng, 300, g);
        const size_t runs[][2] = {{0, 300}, {0, 1}, {17, 40}, {250, 100}, {299, 1}};
        for (const auto& r : runs) {
            TMeshData got, want;
            src.getSubMesh(got, r[0], r[1]);
            referenceSubMesh(src, want, r[0], r[1]);
            ASSERT_EQ(want.m_verts.getAry(), got.m_verts.getAry()) << r[0] << "+" << r[1];
            ASSERT_EQ(want.m_texCords.getAry(), got.m_texCords.getAry()) << r[0] << "+" << r[1];
            ASSERT_EQ(want.m_normals.getAry(), got.m_normals.getAry()) << r[0] << "+" << r[1];
            ASSERT_EQ(faceStrs(want), faceStrs(got)) << r[0] << "+" << r[1];
        }
    }
}

// A run cut from a generated shape keeps its geometry: the same triangles,
// only renumbered.
TEST(SubMeshReference, ShapeRunKeepsTriangles)
{
    VoMeshData src;
    src.createSphere(1, 6, 8);
    TMeshData out;
    src.getSubMesh(out, 10, 30);
    ASSERT_EQ(30u, out.m_faces.size());
    EXPECT_TRUE(indicesInRange(out));
    for (size_t i = 0; i < 30; i++)
        for (int k = 0; k < 3; k++) {
            const TVertIdx& a = src.m_faces.getAry()[10 + i].m_verts[k];
            const TVertIdx& b = out.m_faces.getAry()[i].m_verts[k];
            EXPECT_EQ(src.m_verts.getAry()[a.m_vi], out.m_verts.getAry()[b.m_vi]);
            EXPECT_EQ(src.m_texCords.getAry()[a.m_ti], out.m_texCords.getAry()[b.m_ti]);
            EXPECT_EQ(src.m_normals.getAry()[a.m_ni], out.m_normals.getAry()[b.m_ni]);
        }
    EXPECT_LT(out.m_verts.size(), src.m_verts.size()); // only what the run uses
}

//--------------------------------------------------------------------------
// dbgPrint
//--------------------------------------------------------------------------

TEST(VoMeshDataDbgPrint, FiveLinesForTwoPositions)
{
    VoMeshData m;
    m.addVert(TVec3(1, 0.5f, -2));
    m.addVert(TVec3(0, 3, 4));
    votest::LogCapture cap;
    m.dbgPrint(); // debug lines are below the sink's threshold
    EXPECT_TRUE(cap.lines().empty());
    cap.setLogLevel(L_DBG);
    m.dbgPrint();
    EXPECT_EQ((std::vector<std::string>{"ctl:DEBUG:---- Verts\n", "ctl:DEBUG:1,0.5,-2\n", "ctl:DEBUG:0,3,4\n",
                                        "ctl:DEBUG:---- TexCords\n", "ctl:DEBUG:---- Normals\n"}),
              cap.lines());
}

TEST(VoMeshDataDbgPrint, AllArraysNoNameNoFaces)
{
    VoMeshData m;
    m.m_sName = "named";
    m.createPlaneXZ(TRect(0, 0, 1, 2), TRect(0, 0, 1, 1));
    votest::LogCapture cap;
    cap.setLogLevel(L_DBG);
    m.dbgPrint();
    EXPECT_EQ("ctl:DEBUG:---- Verts\n"
              "ctl:DEBUG:0,0,0\nctl:DEBUG:1,0,0\nctl:DEBUG:0,0,2\nctl:DEBUG:1,0,2\n"
              "ctl:DEBUG:---- TexCords\n"
              "ctl:DEBUG:0,1\nctl:DEBUG:1,1\nctl:DEBUG:0,0\nctl:DEBUG:1,0\n"
              "ctl:DEBUG:---- Normals\n"
              "ctl:DEBUG:0,1,0\n",
              cap.text());
}

} // namespace
