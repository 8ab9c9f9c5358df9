// The engine's glTF reader against tinygltf on the same files: per file the
// triangle count and every corner's world-space position (node transforms
// applied through the whole tree), primitive after primitive in the order
// of a depth-first walk of the scene.
#include "GltfTestFiles.h"
#include "TinyGltfWorld.h"
#include "VoGltfWriter.h"
#include "VoMeshShapes.h"

#include "Vo3d/gltf/VoGltfBounds.h"
#include "Vo3d/gltf/VoGltfRead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace voasset;
using std::string;
using std::vector;

namespace {

// The engine's world-space corners: the same walk as the reference's.
void addCorners(const Vo3d::gltf::TGltfRead& r, size_t i, const Vo3d::TMat4& parent, vector<votest::TPos3>& out)
{
    const Vo3d::gltf::TNodeRead& n = r.m_nodes[i];
    // The parent stands on the left, so a corner goes through the node's own transform first and
    // the root's last.
    const Vo3d::TMat4 world = parent * Vo3d::gltf::nodeMatrix(n);
    // A node without a mesh adds no corners but still hands its matrix down to its children.
    if (n.m_mesh != Vo3d::gltf::K_none)
        for (const Vo3d::gltf::TPrimRead& p : r.m_meshes[n.m_mesh].m_prims)
            for (const Vo3d::TMeshData::TFaceIdx& f : p.m_mesh.m_faces.getAry())
                for (int k = 0; k < 3; k++) {
                    // Looking each index up gives plain corners, so the comparison does not depend
                    // on how vertices are shared. The 1.0f lets the translation take part.
                    const Vo3d::TVec4 v = world * Vo3d::TVec4(p.m_mesh.m_verts.getAry()[f.m_verts[k].m_vi], 1.0f);
                    out.push_back(votest::TPos3{{v.x, v.y, v.z}});
                }
    // Children come after the node's own corners; the lists are compared position by position, so
    // this order has to match the reference's.
    for (size_t c : n.m_children)
        addCorners(r, c, world, out);
}

// A failed ASSERT leaves this function but not the calling test, which goes on to its next file.
void expectSameWorld(const string& sFile)
{
    SCOPED_TRACE(sFile);
    const votest::TWorldScene ref = votest::tinyGltfWorld(sFile);
    ASSERT_TRUE(ref.m_isOK) << ref.m_sErr;
    Vo3d::gltf::TGltfRead r;
    Vo3d::gltf::TFault fault;
    ASSERT_TRUE(Vo3d::gltf::readGltf(sFile, Vo3d::gltf::TReadCfg(), r, fault)) << fault.text();
    vector<votest::TPos3> got;
    for (size_t i : r.m_roots)
        addCorners(r, i, Vo3d::TMat4(1.0f), got);
    const vector<votest::TPos3> want = ref.allCorners();
    // Guards the loop below, which indexes want with got's range.
    ASSERT_EQ(got.size() / 3, want.size() / 3) << "triangles";
    size_t nOff = 0;
    for (size_t i = 0; i < got.size(); i++)
        for (size_t k = 0; k < 3; k++) {
            // Absolute near zero and relative for large values: a coordinate of 10 may be off by
            // 0.0011.
            const double tol = 1e-4 * (1.0 + std::fabs(want[i][k]));
            // nOff goes up for each value out of tolerance, but the first five alone get a
            // message. With eight off there are five messages, and the check after the loop
            // reports the 8.
            if (std::fabs(got[i][k] - want[i][k]) > tol && nOff++ < 5)
                ADD_FAILURE() << "corner " << i << " axis " << k << ": " << got[i][k] << " != " << want[i][k];
        }
    EXPECT_EQ(nOff, 0u);
}

// The rotation is a quaternion in x, y, z, w order, so the default is no turn. A mesh of -1 means
// none.
TNode node(const string& sName, int mesh, std::array<float, 3> t, std::array<float, 4> r = {{0, 0, 0, 1}},
           std::array<float, 3> s = {{1, 1, 1}})
{
    TNode n;
    n.m_sName = sName;
    n.m_mesh = mesh;
    n.m_t = t;
    n.m_r = r;
    n.m_s = s;
    return n;
}

// A tree four levels deep of TRS and matrix nodes (one a mirror) over
// meshes of every index size, strips, fans, quantized and sparse data.
CGltfWriter deepTree()
{
    CGltfWriter w;
    const TShape cube = cubeShape(0.5f);
    TPrimitive c8, strip, fan, quant;
    c8.m_attributes["POSITION"] = w.addFloats(cube.m_pos, EType::Vec3);
    c8.m_indices = w.addIndices(cube.m_idx, EComp::U8);
    // The copy shares the POSITION accessor of c8; the index accessor alone is replaced.
    TPrimitive c32 = c8;
    c32.m_indices = w.addIndices(cube.m_idx, EComp::U32);
    strip.m_attributes["POSITION"] = w.addQuantized({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 2, 1}, EType::Vec3, EComp::I16, false);
    strip.m_mode = EMode::TriangleStrip;
    // The sparse part replaces elements 1 and 4: (1, 0, 0) becomes (2, 0, 0) and (-1, 0, 0)
    // becomes (-1, -1, 0). Five fan indices make three triangles.
    fan.m_attributes["POSITION"] = w.addSparseFloats(5, EType::Vec3, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, -1, 0, 0},
                                                     {1, 4}, EComp::U16, {2, 0, 0, -1, -1, 0});
    fan.m_indices = w.addIndices({0, 1, 2, 3, 4}, EComp::U16);
    fan.m_mode = EMode::TriangleFan;
    quant.m_attributes["POSITION"] =
        w.addQuantized({0.5f, -0.5f, 0.25f, -1, 1, 0, 0.75f, 0.75f, -0.75f}, EType::Vec3, EComp::I8, true);
    const int mCube = w.addMesh("cube", {c8, c32});
    const int mOdd = w.addMesh("odd", {strip, fan, quant});
    const float s45 = 0.707106781f;
    // With s45 in two components each rotation is a quarter turn: about x here, z in mid and y in
    // top. Turns about different axes do not commute, so a wrong multiplication order moves the
    // corners.
    TNode leaf = node("leaf", mOdd, {{0, 0, 3}}, {{s45, 0, 0, s45}}, {{2, 2, 2}});
    TNode mirror = node("mirror", mCube, {{0, 0, 0}});
    mirror.m_hasMatrix = true;
    // Column by column: x is negated, z doubled, and the last column moves by (4, 5, 6). The
    // corner (0.5, 0.5, 0.5) lands on (3.5, 5.5, 7).
    mirror.m_matrix = {{-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 4, 5, 6, 1}};
    // Children are added before their parents, because a parent needs the index that addNode
    // returns.
    mirror.m_children = {w.addNode(leaf)};
    TNode mid = node("mid", mCube, {{1, 0, 0}}, {{0, 0, s45, s45}});
    mid.m_children = {w.addNode(mirror)};
    TNode top = node("top", -1, {{0, 10, 0}}, {{0, s45, 0, s45}}, {{0.5f, 1, 3}});
    top.m_children = {w.addNode(mid), w.addNode(node("side", mOdd, {{-3, 0, 0}}))};
    const int other = w.addNode(node("other scene", mCube, {{7, 7, 7}}));
    const int root = w.addNode(top);
    w.addScene("other", {other});
    // The default scene is the second one, so a reader that took scene 0 would give the wrong
    // triangles.
    w.setDefaultScene(w.addScene("main", {root, w.addNode(node("second root", mCube, {{0, -4, 0}}))}));
    return w;
}

// Shapes with normals and texture coordinates, 16- and 32-bit indices.
CGltfWriter shapes()
{
    CGltfWriter w;
    const int sphere = addShapeMesh(w, "sphere", sphereShape(1.0f, 24, 12));
    const int torus = addShapeMesh(w, "torus", torusShape(2.0f, 0.5f, 300, 240)); // 73,000 vertices: 32-bit
    const int grid = addShapeMesh(w, "grid", gridShape(4, 4, 8, 8));
    w.addScene("s", {w.addNode(node("a", sphere, {{0, 1, 0}})), w.addNode(node("b", torus, {{2, 0, 0}})),
                     w.addNode(node("c", grid, {{0, -1, 0}}))});
    return w;
}

} // namespace

TEST(GltfVsTinygltf, SameWorldTrianglesInEveryForm)
{
    const struct {
        string sName;
        std::function<CGltfWriter()> make;
    } files[] = {{"deep", deepTree}, {"shapes", shapes}};
    for (const auto& f : files) {
        const CGltfWriter w = f.make();
        expectSameWorld(votest::writeGltfTestFile("vs_tiny_" + f.sName + ".glb", w.toGlb()));
        // Has to be on disk before the .gltf that names it is read.
        votest::writeGltfTestFile("vs_tiny_" + f.sName + ".bin", w.binBytes());
        expectSameWorld(votest::writeGltfTestFile("vs_tiny_" + f.sName + ".gltf", w.toGltf(EBufferMode::File, "vs_tiny_" + f.sName + ".bin")));
        expectSameWorld(votest::writeGltfTestFile("vs_tiny_" + f.sName + "_b64.gltf", w.toGltf(EBufferMode::DataUri)));
    }
}

TEST(GltfVsTinygltf, TheSampleFilesReadAlike)
{
    const char* pRes = std::getenv("VOENG_RES_DIR");
    // Stops before a null pointer reaches the string constructor. The paths are appended without a
    // separator, so the variable's value must end in one.
    ASSERT_NE(pRes, nullptr);
    expectSameWorld(string(pRes) + "samples/gltf/scene.glb");
    expectSameWorld(string(pRes) + "samples/gltf/scene.gltf");
}
