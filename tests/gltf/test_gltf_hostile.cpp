// Hostile glTF files read from memory: each is refused with the fault that
// names it, or read within the reader's limits, with no undefined
// behaviour, no leak and no work out of proportion to what the file holds.
#include "GltfTestBytes.h"
#include "TestRounds.h"
#include "VoGltfWriter.h"

#include "Vo3d/gltf/VoGltfPrimitive.h"
#include "Vo3d/gltf/VoGltfRead.h"

#include <lodepng.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace g = Vo3d::gltf;
using gltftest::expectFault;
using std::string;
using std::vector;

namespace {

// Reads the bytes as a file in the test output folder; false with fault.
bool readBytes(const vector<unsigned char>& bytes, g::TGltfRead& out, g::TFault& fault,
               const g::TReadCfg& cfg = g::TReadCfg())
{
    return g::readGltfBytes(vector<unsigned char>(bytes), gltftest::testOutDir() + "gltf_hostile.gltf", cfg, out,
                            fault);
}


// One node showing mesh 0, whose primitives are prims (JSON objects), over
// the accessors given (JSON array text): a file of a few hundred bytes.
string meshFile(const string& prims, const string& accessors)
{
    return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
           R"("meshes":[{"primitives":[)" + prims + "]}],\"accessors\":" + accessors + "}";
}

} // namespace

TEST(GltfHostile, EmptyFileIsRefused)
{
    g::TGltfRead r;
    g::TFault fault;
    EXPECT_FALSE(readBytes({}, r, fault));
    expectFault(fault, "", "JSON: empty document", "no bytes");
}

// Counts without a buffer view (zeros) cost nothing in the file; the mesh
// they make is weighed before anything is read, and the meshes of a file
// together must stay within 1 GiB.
// How many primitives over one accessor of nVert zero vertices pass the
// limit (the weight of a mesh depends on the size of the engine's face
// records, smaller on 32-bit devices).
size_t primitivesPastLimit(uint64_t nVert)
{
    g::TDoc doc;
    doc.m_accessors.resize(1);
    doc.m_accessors[0].m_count = nVert;
    doc.m_accessors[0].m_nComp = 3;
    g::TPrimitive prim;
    prim.m_attribs.push_back({"POSITION", 0});
    const uint64_t each = g::primitiveBytes(doc, prim, nullptr);
    return each == 0 ? 0 : (size_t)(g::TReadCfg().m_maxMeshBytes / each + 1);
}

TEST(GltfHostile, MeshesPastTheLimitAreRefusedBeforeReading)
{
    const string zeros33M = R"({"componentType":5126,"count":33000000,"type":"VEC3"})";
    const string zeros1M = R"({"componentType":5126,"count":1000000,"type":"VEC3"})";
    const string pos3 = R"({"componentType":5126,"count":3,"type":"VEC3"})";
    const string idx30M = R"({"componentType":5125,"count":30000000,"type":"SCALAR"})";
    const size_t nPast = primitivesPastLimit(1000000);
    ASSERT_GT(nPast, 1u);
    ASSERT_LT(nPast, 100u);
    string primsPast;
    for (size_t i = 0; i < nPast; i++)
        primsPast += string(i ? "," : "") + R"({"attributes":{"POSITION":0}})";
    const struct {
        string sName, sFile, sPath;
    } cases[] = {
        {"11M triangles of zeros", meshFile(R"({"attributes":{"POSITION":0}})", "[" + zeros33M + "]"),
         "meshes[0].primitives[0]"},
        {"a strip of 30M indices over 3 vertices",
         meshFile(R"({"attributes":{"POSITION":0},"indices":1,"mode":5})", "[" + pos3 + "," + idx30M + "]"),
         "meshes[0].primitives[0]"},
        // Each primitive within the limit, the last one past it together.
        {"primitives of 1M vertices", meshFile(primsPast, "[" + zeros1M + "]"),
         "meshes[0].primitives[" + std::to_string(nPast - 1) + "]"},
    };
    for (const auto& c : cases) {
        g::TGltfRead r;
        g::TFault fault;
        EXPECT_FALSE(readBytes(bytesOf(c.sFile), r, fault));
        expectFault(fault, c.sPath, "the meshes would take more than 1024 MiB", c.sName);
        EXPECT_TRUE(r.m_meshes.empty()) << c.sName;
    }
}

// The weight is what the mesh holds: a file exactly at the limit reads, one
// byte less refuses it.
TEST(GltfHostile, MeshAtTheLimitReads)
{
    const string sFile = meshFile(R"({"attributes":{"POSITION":0}})", R"([{"componentType":5126,"count":6000,"type":"VEC3"}])");
    g::TPrimitive prim;
    prim.m_attribs.push_back({"POSITION", 0});
    g::TDoc doc;
    doc.m_accessors.resize(1);
    doc.m_accessors[0].m_count = 6000;
    doc.m_accessors[0].m_nComp = 3;
    const uint64_t bytes = g::primitiveBytes(doc, prim, nullptr);
    EXPECT_EQ(bytes, 6000u * (12 + 12) + 2000u * (sizeof(Vo3d::TMeshData::TFaceIdx) + 12));

    g::TReadCfg cfg;
    cfg.m_maxMeshBytes = bytes;
    g::TGltfRead r;
    g::TFault fault;
    EXPECT_TRUE(readBytes(bytesOf(sFile), r, fault, cfg)) << fault.text();
    ASSERT_EQ(r.m_meshes.size(), 1u);
    ASSERT_EQ(r.m_meshes[0].m_prims.size(), 1u);
    EXPECT_EQ(r.m_meshes[0].m_prims[0].m_mesh.m_faces.size(), 2000u);

    cfg.m_maxMeshBytes = bytes - 1;
    EXPECT_FALSE(readBytes(bytesOf(sFile), r, fault, cfg));
    expectFault(fault, "meshes[0].primitives[0]", "the meshes would take more than", "one byte short");
}

// Images may share their bytes: a file of a few KiB can name one picture
// thousands of times. The pictures decode in order while they fit the
// file's limit; the rest are left out (they draw white) and the file
// still reads.
TEST(GltfHostile, PicturesPastTheLimitAreLeftOut)
{
    vector<unsigned char> png;
    ASSERT_EQ(lodepng::encode(png, vector<unsigned char>(64 * 64 * 4, 128), 64, 64), 0u);
    voasset::CGltfWriter w;
    const int image = w.addImageView(png, "image/png");
    voasset::CJson& json = w.json();
    json["images"] = voasset::CJson::array();
    const int nImg = 10;
    vector<voasset::TPrimitive> prims(nImg);
    const int pos = w.addFloats({0, 0, 0, 1, 0, 0, 0, 1, 0}, voasset::EType::Vec3);
    for (int i = 0; i < nImg; i++) {
        json["images"].push(voasset::CJson::raw(R"({"bufferView":)" + std::to_string(image) + "}"));
        voasset::TMaterial m;
        m.m_baseColorTex.m_texture = w.addTexture(-1, i);
        prims[(size_t)i].m_attributes["POSITION"] = pos;
        prims[(size_t)i].m_material = w.addMaterial(m);
    }
    voasset::TNode n;
    n.m_mesh = w.addMesh("m", prims);
    w.setDefaultScene(w.addScene("s", {w.addNode(n)}));

    g::TReadCfg cfg;
    cfg.m_maxImageBytes = 3 * 64 * 64 * 4 + 100;
    g::TGltfRead r;
    g::TFault fault;
    ASSERT_TRUE(readBytes(w.toGlb(), r, fault, cfg)) << fault.text();
    ASSERT_EQ(r.m_imgs.size(), (size_t)nImg);
    for (size_t i = 0; i < r.m_imgs.size(); i++)
        EXPECT_EQ(r.m_imgs[i].m_pImg != nullptr, i < 3) << i;
}

// Attributes are read in one pass over the object: looking each one up by
// its name again took a quadratic time (60,000 attributes, 700 KB: a
// minute and a half under the sanitizers).
TEST(GltfHostile, ManyAttributesReadInLinearTime)
{
    const int n = 60000;
    string attrs;
    for (int i = 0; i < n; i++)
        attrs += "\"A" + std::to_string(i) + "\":0,";
    attrs += "\"POSITION\":0";
    const string sFile = meshFile(R"({"attributes":{)" + attrs + "}}", R"([{"componentType":5126,"count":3,"type":"VEC3"}])");
    g::TGltfRead r;
    g::TFault fault;
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(readBytes(bytesOf(sFile), r, fault)) << fault.text();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ASSERT_EQ(r.m_meshes.size(), 1u);
    ASSERT_EQ(r.m_meshes[0].m_prims.size(), 1u);
    EXPECT_EQ(r.m_meshes[0].m_prims[0].m_mesh.m_faces.size(), 1u);
    if (!votest::isEmulated()) {
        EXPECT_LT(seconds, 3.0);
    }
}
