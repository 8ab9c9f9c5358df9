// The glTF document reader on JSON alone: every fault is refused with the
// JSON path of the item at fault; node graphs, matrices, materials.
#include "Vo3d/gltf/VoGltfMaterial.h"
#include "Vo3d/gltf/VoGltfNodes.h"
#include "Vo3d/gltf/VoGltfParse.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

using namespace Vo3d;
using namespace Vo3d::gltf;

namespace {

// The asset member that parseDoc insists on. Without it each body below would fail with "asset:
// required member missing" before its own fault was reached.
const std::string K_asset = R"("asset":{"version":"2.0"})";

// Parses {asset, sBody} and checks the graph; "" when accepted, else the
// fault's text ("path: reason").
std::string faultOf(const std::string& sBody, TDoc* pDoc = nullptr)
{
    // An empty body adds no comma, because a trailing comma after the asset member would be a JSON
    // fault of its own.
    const std::string s = "{" + K_asset + (sBody.empty() ? "" : "," + sBody) + "}";
    // One fault object serves all three steps. parseDoc does not take it as an argument but gets
    // it through jdoc.root(fault), and the && chain stops at the first step that fails, so the
    // graph check only sees a document that was read completely.
    TFault fault;
    CJsonDoc jdoc;
    TDoc doc;
    if (jdoc.parse((const uint8_t*)s.data(), s.size(), fault) && parseDoc(jdoc.root(fault), doc))
        checkNodeGraph(doc, fault);
    // The document is copied out even after a fault and may then be half read, so callers must
    // check the returned text before they use it.
    if (pDoc)
        *pDoc = doc;
    // The verdict comes from the fault alone. The result of checkNodeGraph is not looked at, so a
    // graph error counts only because it sets the fault.
    return fault.isSet() ? fault.text() : "";
}

// A buffer, a view over it and a float VEC3 accessor of 3 elements.
const std::string K_geo = R"("buffers":[{"byteLength":36}],"bufferViews":[{"buffer":0,"byteLength":36}],)"
                          R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3"}])";

// Builds n nodes in which each is the parent of the next, with node 0 as the root of the only
// scene, so the depth equals n. nodeChain(3) gives the nodes {"children":[1]}, {"children":[2]},
// {}.
std::string nodeChain(int n)
{
    std::string s = "\"nodes\":[";
    for (int i = 0; i < n; i++)
        s += std::string(i ? "," : "") + (i + 1 < n ? "{\"children\":[" + std::to_string(i + 1) + "]}" : "{}");
    return s + "],\"scenes\":[{\"nodes\":[0]}]";
}

} // namespace

TEST(GltfParse, GoodDocumentsAreRead)
{
    // Shared by all calls in this test. faultOf overwrites it as a whole, so nothing of one
    // document shows up in the next.
    TDoc doc;
    EXPECT_EQ(faultOf("", &doc), "");
    EXPECT_EQ(faultOf(K_geo + R"(,"meshes":[{"name":"m","primitives":[{"attributes":{"POSITION":0}}]}],)"
                              R"("nodes":[{"mesh":0,"translation":[1,2,3]}],"scenes":[{"nodes":[0]}],"scene":0,)"
                              R"("extensionsRequired":["KHR_texture_transform","KHR_mesh_quantization"])",
                      &doc),
              "");
    // An ASSERT, because the lines after it index element 0 and must not run on an empty list.
    ASSERT_EQ(doc.m_meshes.size(), 1u);
    EXPECT_EQ(doc.m_meshes[0].m_sName, "m");
    EXPECT_EQ(doc.m_meshes[0].m_prims[0].attrib("POSITION"), 0u);
    // The JSON gives no mode, so this checks the default.
    EXPECT_EQ(doc.m_meshes[0].m_prims[0].m_mode, (uint32_t)K_triangles);
    EXPECT_EQ(doc.m_nodes[0].m_pos, TVec3(1, 2, 3));
    EXPECT_EQ(doc.m_accessors[0].m_nComp, 3u);
    EXPECT_EQ(doc.m_scene, 0u);
    // Integral numbers written with a fraction are indices too.
    EXPECT_EQ(faultOf(R"("nodes":[{},{}],"scenes":[{"nodes":[1.0]}])", &doc), "");
    EXPECT_EQ(doc.m_scenes[0].m_nodes, std::vector<size_t>{1});
}

TEST(GltfParse, EachFaultNamesItsPath)
{
    const std::string meshes = R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}])";
    // The path must begin the fault's text and why must occur somewhere in it. Each body breaks
    // one rule that is reported first: the sparse case also names buffer view 0 where no views
    // exist, yet its count of 4 against 3 elements is what gets reported. Cycles give only
    // "nodes[" as their path, which leaves open which node of the loop is named.
    const struct {
        std::string body, path, why;
    } cases[] = {
        {R"("nodes":{})", "nodes", "expected an array, got an object"},
        {R"("extensionsRequired":["KHR_draco_mesh_compression"])", "extensionsRequired[0]",
         "extension 'KHR_draco_mesh_compression' is not supported"},
        {R"("buffers":[{"byteLength":0}])", "buffers[0].byteLength", "within 1"},
        {R"("buffers":[{}])", "buffers[0].byteLength", "required member missing"},
        {R"("buffers":[{"byteLength":8}],"bufferViews":[{"buffer":1,"byteLength":8}])", "bufferViews[0].buffer",
         "index 1 out of range (1 items)"},
        {R"("buffers":[{"byteLength":8}],"bufferViews":[{"buffer":0,"byteLength":8,"byteStride":6}])",
         "bufferViews[0].byteStride", "multiple of 4"},
        {R"("buffers":[{"byteLength":8}],"bufferViews":[{"buffer":0,"byteLength":8,"byteStride":256}])",
         "bufferViews[0].byteStride", "4 .. 252"},
        {R"("accessors":[{"componentType":5126,"count":"3","type":"VEC3"}])", "accessors[0].count",
         "expected an integer, got a string"},
        {R"("accessors":[{"componentType":5126,"count":-1,"type":"VEC3"}])", "accessors[0].count", "integer within"},
        {R"("accessors":[{"componentType":5124,"count":3,"type":"VEC3"}])", "accessors[0].componentType",
         "unknown component type 5124"},
        {R"("accessors":[{"componentType":5126,"count":3,"type":"VEC5"}])", "accessors[0].type", "VEC5"},
        {R"("accessors":[{"componentType":5126,"normalized":true,"count":3,"type":"VEC3"}])", "accessors[0].normalized",
         "8- and 16-bit"},
        {R"("accessors":[{"bufferView":2,"componentType":5126,"count":3,"type":"VEC3"}])", "accessors[0].bufferView",
         "out of range"},
        {R"("accessors":[{"componentType":5126,"count":3,"type":"VEC3","sparse":{"count":4,"indices":{"bufferView":0,"componentType":5125},"values":{"bufferView":0}}}])",
         "accessors[0].sparse.count", "integer within 1 .. 3"},
        {K_geo + R"(,"meshes":[{"primitives":[]}])", "meshes[0].primitives", "empty array"},
        {K_geo + R"(,"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":9}]}])",
         "meshes[0].primitives[0].indices", "index 9 out of range"},
        {K_geo + R"(,"meshes":[{"primitives":[{"attributes":{"POSITION":0},"mode":7}]}])",
         "meshes[0].primitives[0].mode", "0 .. 6"},
        {K_geo + R"(,"meshes":[{"primitives":[{"attributes":{"NORMAL":0}}]}])", "meshes[0].primitives[0].attributes",
         "no POSITION"},
        {K_geo + R"(,"meshes":[{"primitives":[{"attributes":{"POSITION":"0"}}]}])",
         "meshes[0].primitives[0].attributes.POSITION", "expected an index"},
        {R"("materials":[{"pbrMetallicRoughness":{"baseColorFactor":[1,1,1]}}])",
         "materials[0].pbrMetallicRoughness.baseColorFactor", "expected 4 numbers, got 3"},
        {R"("materials":[{"pbrMetallicRoughness":{"metallicFactor":1.5}}])",
         "materials[0].pbrMetallicRoughness.metallicFactor", "out of range"},
        {R"("materials":[{"alphaMode":"CUTOUT"}])", "materials[0].alphaMode", "unknown alpha mode 'CUTOUT'"},
        {R"("materials":[{"pbrMetallicRoughness":{"baseColorTexture":{"index":0}}}])",
         "materials[0].pbrMetallicRoughness.baseColorTexture.index", "out of range (0 items)"},
        {R"("samplers":[{"wrapS":1234}])", "samplers[0].wrapS", "unknown wrap mode 1234"},
        {K_geo + R"(,"images":[{"uri":"a.png","bufferView":0}])", "images[0]", "either a uri or a bufferView"},
        {R"("images":[{}])", "images[0]", "either a uri or a bufferView"},
        {R"("textures":[{"source":0}])", "textures[0].source", "out of range"},
        {R"("nodes":[{"translation":[0,"1",0]}])", "nodes[0].translation[1]", "expected a number"},
        {R"("nodes":[{"rotation":[0,0,0,0]}])", "nodes[0].rotation", "not a unit quaternion"},
        {R"("nodes":[{"matrix":[1,0,0,0]}])", "nodes[0].matrix", "expected 16 numbers"},
        {R"("nodes":[{"mesh":0}])", "nodes[0].mesh", "out of range (0 items)"},
        {R"("nodes":[{"children":[0]}])", "nodes[0].children", "node 0 is its own child"},
        {R"("nodes":[{"children":[1]},{"children":[0]}])", "nodes[", "is its own ancestor"},
        {R"("nodes":[{"children":[1]},{"children":[2]},{"children":[0]}])", "nodes[", "is its own ancestor"},
        {R"("nodes":[{"children":[2]},{"children":[2]},{}])", "nodes[1].children", "node 2 already has parent 0"},
        {R"("nodes":[{"children":[1,1]},{}])", "nodes[0].children", "node 1 already has parent 0"},
        {R"("nodes":[{"children":[1]},{}],"scenes":[{"nodes":[1]}])", "scenes[0].nodes", "node 1 is not a root node"},
        {R"("nodes":[{}],"scenes":[{"nodes":[0,0]}])", "scenes[0].nodes", "node 0 listed twice"},
        {R"("nodes":[{}],"scenes":[{"nodes":[0]}],"scene":1)", "scene", "out of range"},
        {nodeChain(1001), "nodes[1000]", "more than 1000 levels deep"},
        {R"("extensions":{"KHR_lights_punctual":{"lights":[{"type":"area"}]}})",
         "extensions.KHR_lights_punctual.lights[0].type", "unknown light type 'area'"},
        {R"("extensions":{"KHR_lights_punctual":{"lights":[{"type":"spot"}]}})",
         "extensions.KHR_lights_punctual.lights[0].spot", "required member missing"},
        {R"("nodes":[{"extensions":{"KHR_lights_punctual":{"light":0}}}])",
         "nodes[0].extensions.KHR_lights_punctual.light", "out of range (0 items)"},
        {R"("cameras":[{"type":"perspective","perspective":{"yfov":0,"znear":0.1}}])", "cameras[0].perspective.yfov",
         "out of range"},
    };
    for (const auto& c : cases) {
        // Cut to 160 characters because the body of the 1001 node chain is far too long for a
        // failure message.
        SCOPED_TRACE(c.body.substr(0, 160));
        const std::string s = faultOf(c.body);
        // rfind with position 0 can match only at the start, so this is a "starts with" test. A
        // document accepted by mistake returns "" and fails here too, since no path in the table
        // is empty.
        EXPECT_EQ(s.rfind(c.path, 0), 0u) << s;
        EXPECT_NE(s.find(c.why), std::string::npos) << s;
    }
    // The other side of the depth limit: a chain of 1000 nodes passes, while in the chain of 1001
    // node 1000 sits on level 1001 and is refused.
    EXPECT_EQ(faultOf(nodeChain(1000)), "");
}

TEST(GltfParse, DocumentsThatAreNoGltfAreRefused)
{
    // These are whole documents, so faultOf, which adds a good asset member, cannot be used. Here
    // why is the beginning of the full text, path included; faults with no item to point at begin
    // with "JSON: ".
    const struct {
        std::string json, why;
    } cases[] = {
        {"", "JSON: "},
        {"{\"asset\":{\"version\":\"2.0\"}", "JSON: "},
        {"[1,2]", "JSON: the document is not an object"},
        {"{}", "asset: required member missing"},
        {R"({"asset":{"version":"1.0"}})", "asset.version: glTF version '1.0' is not 2.x"},
        {R"({"asset":{"version":"2.0","minVersion":"2.1"}})", "asset.minVersion: needs glTF 2.1"},
        {R"({"asset":{"version":2.0}})", "asset.version: expected a string, got a number"},
        // Deeper than the JSON depth limit (in a member the reader would not even look at).
        {"{" + K_asset + ",\"extras\":" + std::string(70, '[') + std::string(70, ']') + "}", "JSON: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json.substr(0, 80));
        TFault fault;
        CJsonDoc jdoc;
        TDoc doc;
        // The node graph is not checked here: each case has to fail while the JSON is parsed or
        // the document is read.
        const bool isOk =
            jdoc.parse((const uint8_t*)c.json.data(), c.json.size(), fault) && parseDoc(jdoc.root(fault), doc);
        EXPECT_FALSE(isOk);
        EXPECT_EQ(fault.text().rfind(c.why, 0), 0u) << fault.text();
    }
}

TEST(GltfParse, SceneRootsComeFromTheDefaultSceneElseSceneZero)
{
    TDoc doc;
    // ASSERT, because the roots mean nothing if the document was refused.
    ASSERT_EQ(faultOf(R"("nodes":[{},{},{}],"scenes":[{"nodes":[0]},{"nodes":[1,2]}],"scene":1)", &doc), "");
    EXPECT_EQ(sceneRoots(doc), (std::vector<size_t>{1, 2}));
    ASSERT_EQ(faultOf(R"("nodes":[{},{},{}],"scenes":[{"nodes":[2,0]},{"nodes":[1]}])", &doc), "");
    // The roots keep the order in which the scene lists them, 2 before 0, and are not sorted by
    // node index.
    EXPECT_EQ(sceneRoots(doc), (std::vector<size_t>{2, 0}));
    ASSERT_EQ(faultOf(R"("nodes":[{},{}])", &doc), "");
    // Without scenes there are no roots, although both nodes are parentless: nothing falls back to
    // the nodes themselves.
    EXPECT_TRUE(sceneRoots(doc).empty());
}

namespace {

// Compares all 16 elements with an absolute tolerance. For the scale of 1000 used below that is
// tight, as neighbouring floats there are about 6e-5 apart.
void expectMatNear(const TMat4& a, const TMat4& b)
{
    for (int i = 0; i < 4; i++)
        for (int k = 0; k < 4; k++)
            EXPECT_NEAR(a[i][k], b[i][k], 1e-4f) << i << "," << k;
}

// The inverse of the decomposition under test. The product applies the scale first, then the
// rotation, then the translation; another order would give a different matrix as soon as the scale
// is not uniform.
TMat4 trs(const TVec3& t, const TQuat& q, const TVec3& s)
{
    return glm::translate(TMat4(1.0f), t) * glm::mat4_cast(q) * glm::scale(TMat4(1.0f), s);
}

} // namespace

TEST(GltfParse, MatricesDecomposeIntoTheirTranslationRotationAndScale)
{
    // angleAxis expects a unit axis; otherwise the quaternion would not be a pure rotation.
    const TQuat q = glm::angleAxis(0.7f, glm::normalize(TVec3(1, 2, 3)));
    const struct {
        TVec3 t;
        TQuat q;
        TVec3 s;
    } cases[] = {
        {TVec3(0), TQuat(1, 0, 0, 0), TVec3(1)},
        {TVec3(1, -2, 3), q, TVec3(2, 0.5f, 3)},
        {TVec3(4, 5, 6), q, TVec3(-1, 1, 1)},      // a mirror
        {TVec3(0, 1, 0), q, TVec3(1, -2, -3)},     // two negative scales: a rotation
        {TVec3(0), q, TVec3(0.001f, 1000, 1)},
    };
    for (const auto& c : cases) {
        TNode n;
        n.m_hasMatrix = true;
        n.m_matrix = trs(c.t, c.q, c.s);
        TVec3 t, s;
        TQuat r;
        // True means that translation, rotation and scale reproduce the matrix. The parts are not
        // compared with c.t, c.q and c.s, because they are not unique: q and -q are the same
        // rotation, and two negative scales equal a half turn. Only the recomposed matrix has to
        // agree.
        EXPECT_TRUE(nodeTRS(n, t, r, s));
        expectMatNear(trs(t, r, s), n.m_matrix);
    }
    // Shear and projection: the nearest translation, rotation and scale, flagged.
    TNode shear;
    shear.m_hasMatrix = true;
    shear.m_matrix = TMat4(1.0f);
    // The first index is the column, so the y axis becomes (0.5, 1, 0). It is no longer
    // perpendicular to the x axis (1, 0, 0), which no rotation with a scale along its own axes can
    // produce.
    shear.m_matrix[1][0] = 0.5f;
    shear.m_matrix[3] = TVec4(7, 8, 9, 1);
    TVec3 t, s;
    TQuat r;
    EXPECT_FALSE(nodeTRS(shear, t, r, s));
    // The translation is the fourth column and is not touched by the shear, so it is compared
    // exactly.
    EXPECT_EQ(t, TVec3(7, 8, 9));
    // Which rotation is nearest is left open; it only has to be a unit quaternion.
    EXPECT_NEAR(glm::length(r), 1.0f, 1e-5f);
    TNode proj;
    proj.m_hasMatrix = true;
    proj.m_matrix = TMat4(1.0f);
    // Row 3 of column 2: w now depends on z, whereas a matrix made of translation, rotation and
    // scale has the bottom row (0, 0, 0, 1).
    proj.m_matrix[2][3] = -1.0f;
    EXPECT_FALSE(nodeTRS(proj, t, r, s));
}

TEST(GltfParse, MaterialsMapOntoTheEngineLighting)
{
    // One definition is changed step by step, and fields not set again carry over. The base alpha
    // of 0.25 set here is what the Blend and Mask checks further down rely on.
    TMaterialDef def;
    def.m_baseColor = TColor(1.0f, 0.5f, 0.0f, 0.25f);
    def.m_metallic = 0.0f;
    def.m_roughness = 1.0f;
    TMaterial m = engineMaterial(def);
    EXPECT_EQ(TVec3(m.m_dfs), TVec3(1.0f, 0.5f, 0.0f));
    EXPECT_EQ(TVec3(m.m_amb), TVec3(1.0f, 0.5f, 0.0f));
    // A non-metal reflects a colourless 4 percent, whatever its base colour: red is 1 and blue is
    // 0, yet both give 0.04.
    EXPECT_NEAR(m.m_spc.r, 0.04f, 1e-6f);
    EXPECT_NEAR(m.m_spc.b, 0.04f, 1e-6f);
    EXPECT_EQ(m.m_shns, 1.0f); // fully rough: the widest highlight
    EXPECT_EQ(m.m_topAlpha, 1.0f); // opaque ignores the base alpha

    // For a metal the base colour moves from the diffuse to the specular term.
    def.m_metallic = 1.0f;
    def.m_roughness = 0.0f;
    def.m_alphaMode = TE_alpha::Blend;
    m = engineMaterial(def);
    EXPECT_EQ(TVec3(m.m_dfs), TVec3(0.0f));
    EXPECT_EQ(TVec3(m.m_amb), TVec3(1.0f, 0.5f, 0.0f)); // a metal keeps its colour in ambient light
    EXPECT_EQ(TVec3(m.m_spc), TVec3(1.0f, 0.5f, 0.0f));
    // Roughness 0 would divide by zero in the exponent formula, so the result is held at 256. At
    // the other end roughness 1 gives 2 / 1 - 2 = 0, which is raised to 1.
    EXPECT_EQ(m.m_shns, 256.0f);
    EXPECT_EQ(m.m_topAlpha, 0.25f);

    def.m_roughness = 0.5f; // alpha 0.25: n = 2 / 0.0625 - 2
    EXPECT_NEAR(engineMaterial(def).m_shns, 30.0f, 1e-3f);

    def.m_alphaMode = TE_alpha::Mask;
    // Mask is decided once for the whole material by its base alpha: 0.25 passes a cutoff of 0.2
    // and is fully opaque, but falls below 0.3 and vanishes.
    def.m_alphaCutoff = 0.2f;
    EXPECT_EQ(engineMaterial(def).m_topAlpha, 1.0f);
    def.m_alphaCutoff = 0.3f;
    EXPECT_EQ(engineMaterial(def).m_topAlpha, 0.0f);

    def.m_emissive = TVec3(0.5f, 0.25f, 0.0f);
    // The strength multiplies the colour: (0.5, 0.25, 0) times 2 is (1, 0.5, 0).
    def.m_emissiveStrength = 2.0f;
    EXPECT_EQ(TVec3(engineMaterial(def).m_ems), TVec3(1.0f, 0.5f, 0.0f));

    // An unlit material shows its colour through emission alone. The diffuse, specular and ambient
    // terms must be zero, or lights would add to it.
    def.m_isUnlit = true;
    m = engineMaterial(def);
    EXPECT_EQ(TVec3(m.m_ems), TVec3(1.0f, 0.5f, 0.0f));
    EXPECT_EQ(TVec3(m.m_dfs), TVec3(0.0f));
    EXPECT_EQ(TVec3(m.m_spc), TVec3(0.0f));
    EXPECT_EQ(TVec3(m.m_amb), TVec3(0.0f));

    // Without a material: plain white, lit.
    m = engineMaterial(defaultMaterialDef());
    EXPECT_EQ(TVec3(m.m_dfs), TVec3(1.0f));
}
