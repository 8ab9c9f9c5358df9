// The reference world-space triangles (TinyGltfWorld.h) on written files
// whose world positions are worked out by hand.
#include "GltfTestFiles.h"
#include "TinyGltfCheck.h"
#include "TinyGltfWorld.h"
#include "VoGltfWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace voasset;
using votest::expectCorners;
using votest::TPos3;
using std::string;
using std::vector;

namespace {

const float K_s45 = 0.707106781f; // sin 45 degrees = cos 45 degrees

// Nodes:  scene 1 (the default): R -> C -> G, and R -> M;  scene 0: X.
//   R: matrix, translate (10, 0, 0) after scale 2
//   C: translation (0, 1, 0), rotation 90 degrees about +z: (x, y) -> (-y, x)
//   G: translation (0, 0, 3), mesh Mixed
//   M: scale (-1, 1, 1), mesh Tri
//   X: no transform, mesh Tri
// Mesh Tri: one triangle (1,0,0) (0,1,0) (0,0,1) of floats.
// Mesh Mixed: that triangle; the same corners as points (left out); a strip
// of four U8 positions (0,0,0) (1,0,0) (0,1,0) (1,1,0) without indices; a
// fan over a sparse accessor without a buffer view, (0,0,0) then (1,0,0)
// (1,1,0) (0,1,0) from the sparse values, with U8 indices 0 1 2 3.
CGltfWriter hierarchy()
{
    CGltfWriter w;
    TPrimitive tri, points, strip, fan;
    tri.m_attributes["POSITION"] = w.addFloats({1, 0, 0, 0, 1, 0, 0, 0, 1}, EType::Vec3);
    points = tri;
    points.m_mode = EMode::Points;
    strip.m_attributes["POSITION"] = w.addQuantized({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, EType::Vec3, EComp::U8, false);
    strip.m_mode = EMode::TriangleStrip;
    fan.m_attributes["POSITION"] = w.addSparseFloats(4, EType::Vec3, {}, {1, 2, 3}, EComp::U8, {1, 0, 0, 1, 1, 0, 0, 1, 0});
    fan.m_indices = w.addIndices({0, 1, 2, 3}, EComp::U8);
    fan.m_mode = EMode::TriangleFan;
    const int triMesh = w.addMesh("Tri", {tri}), mixedMesh = w.addMesh("Mixed", {tri, points, strip, fan});

    TNode g, c, m, r, x;
    g.m_sName = "G";
    g.m_t = {{0, 0, 3}};
    g.m_mesh = mixedMesh;
    c.m_sName = "C";
    c.m_t = {{0, 1, 0}};
    c.m_r = {{0, 0, K_s45, K_s45}};
    c.m_children = {w.addNode(g)}; // node 0
    m.m_sName = "M";
    m.m_s = {{-1, 1, 1}};
    m.m_mesh = triMesh;
    r.m_sName = "R";
    r.m_hasMatrix = true;
    r.m_matrix = {{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 10, 0, 0, 1}};
    r.m_children = {w.addNode(c), w.addNode(m)}; // nodes 1, 2
    const int rootR = w.addNode(r);               // node 3
    x.m_mesh = triMesh;
    w.addScene("Other", {w.addNode(x)}); // node 4
    w.setDefaultScene(w.addScene("Main", {rootR}));
    return w;
}

} // namespace

TEST(TinyGltfWorld, ThreeLevelHierarchyWorkedOutByHand)
{
    const CGltfWriter w = hierarchy();
    votest::writeGltfTestFile("gltf_tiny_world.bin", w.binBytes());
    for (const string& sPath : {votest::writeGltfTestFile("gltf_tiny_world.glb", w.toGlb()),
                                votest::writeGltfTestFile("gltf_tiny_world.gltf",
                                                          w.toGltf(EBufferMode::File, "gltf_tiny_world.bin"))}) {
        SCOPED_TRACE(sPath);
        const votest::TWorldScene s = votest::tinyGltfWorld(sPath);
        ASSERT_TRUE(s.m_isOK) << s.m_sErr;
        EXPECT_EQ(s.m_scene, 1);
        ASSERT_EQ(s.m_prims.size(), 4u);
        // Through R C G: (x, y, z) -> G (x, y, z + 3) -> C (-y, x + 1, z + 3)
        // -> R (10 - 2y, 2x + 2, 2z + 6).
        EXPECT_EQ(s.m_prims[0].m_node, 0);
        EXPECT_EQ(s.m_prims[0].m_prim, 0);
        EXPECT_FALSE(s.m_prims[0].m_isMirrored);
        expectCorners(s.m_prims[0].m_corners, {{10, 4, 6}, {8, 2, 6}, {10, 2, 8}});
        // Strip: (v0 v1 v2), (v1 v3 v2).
        EXPECT_EQ(s.m_prims[1].m_prim, 2);
        EXPECT_EQ(s.m_prims[1].m_mode, TINYGLTF_MODE_TRIANGLE_STRIP);
        expectCorners(s.m_prims[1].m_corners, {{10, 2, 6}, {10, 4, 6}, {8, 2, 6}, {10, 4, 6}, {8, 4, 6}, {8, 2, 6}});
        // Fan: (v1 v2 v0), (v2 v3 v0).
        EXPECT_EQ(s.m_prims[2].m_prim, 3);
        expectCorners(s.m_prims[2].m_corners, {{10, 4, 6}, {8, 4, 6}, {10, 2, 6}, {8, 4, 6}, {8, 2, 6}, {10, 2, 6}});
        // Through R M: (x, y, z) -> (10 - 2x, 2y, 2z), mirrored.
        EXPECT_EQ(s.m_prims[3].m_node, 2);
        EXPECT_TRUE(s.m_prims[3].m_isMirrored);
        expectCorners(s.m_prims[3].m_corners, {{8, 0, 0}, {10, 2, 0}, {10, 0, 2}});
        EXPECT_EQ(s.allCorners().size(), 18u);
    }
}

TEST(TinyGltfWorld, SceneZeroWithoutDefaultScene)
{
    CGltfWriter w = hierarchy();
    w.json().erase("scene");
    const votest::TWorldScene s = votest::tinyGltfWorld(votest::writeGltfTestFile("gltf_tiny_world_s0.glb", w.toGlb()));
    ASSERT_TRUE(s.m_isOK) << s.m_sErr;
    EXPECT_EQ(s.m_scene, 0);
    ASSERT_EQ(s.m_prims.size(), 1u);
    EXPECT_EQ(s.m_prims[0].m_node, 4);
    expectCorners(s.m_prims[0].m_corners, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
}

TEST(TinyGltfWorld, ReportsCyclesAndIndicesPastTheVertices)
{
    CGltfWriter cycle = hierarchy();
    cycle.json()["nodes"].at(0)["children"].push(3); // G -> R
    votest::TWorldScene s = votest::tinyGltfWorld(votest::writeGltfTestFile("gltf_tiny_world_cycle.glb", cycle.toGlb()));
    EXPECT_FALSE(s.m_isOK);
    EXPECT_EQ(s.m_sErr, "node cycle");

    CGltfWriter w;
    TPrimitive p;
    p.m_attributes["POSITION"] = w.addFloats({0, 0, 0, 1, 0, 0, 0, 1, 0}, EType::Vec3);
    p.m_indices = w.addIndices({0, 1, 3}, EComp::U16);
    TNode n;
    n.m_mesh = w.addMesh("", {p});
    w.addScene("", {w.addNode(n)});
    s = votest::tinyGltfWorld(votest::writeGltfTestFile("gltf_tiny_world_index.glb", w.toGlb()));
    EXPECT_FALSE(s.m_isOK);
    EXPECT_EQ(s.m_sErr, "index past the vertices");
}
