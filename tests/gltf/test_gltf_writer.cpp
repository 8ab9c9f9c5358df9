// The glTF writer against tinygltf: what tinygltf reads from the writer's
// files (GLB, .gltf with a .bin file, .gltf with a data URI) is what was
// given to the writer.
#include "GltfTestFiles.h"
#include "TinyGltfWorld.h"
#include "VoGltfWriter.h"
#include "VoMeshShapes.h"

#include <ctl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace voasset;
using std::string;
using std::vector;

namespace {

// One accessor as written and what reading it must give.
struct TWritten {
    int m_index = -1;
    EComp m_comp = EComp::F32;
    int m_type = TINYGLTF_TYPE_SCALAR;
    bool m_isNormalized = false;
    vector<double> m_values; // decoded
    // Largest allowed difference per value; 0 demands exact equality.
    double m_tol = 0;
    size_t m_stride = 0; // of the buffer view; 0: tightly packed
};

const float K_s45f = 0.707106781f; // sin 45 degrees = cos 45 degrees

// Every float is exactly representable as a double, so values written as floats can be compared
// with a tolerance of 0.
vector<double> asDoubles(const vector<float>& v) { return vector<double>(v.begin(), v.end()); }

// Numbers read as doubles from floats written with the fewest digits that
// give the float back.
vector<float> asFloats(const vector<double>& v) { return vector<float>(v.begin(), v.end()); }

// Values of n components, each as normalized storage of an integer type
// whose largest value is maxInt gives it back.
TWritten quantized(int index, EComp comp, int type, const vector<float>& v, double maxInt, size_t stride)
{
    TWritten t;
    t.m_index = index;
    t.m_comp = comp;
    t.m_type = type;
    t.m_isNormalized = true;
    t.m_values = asDoubles(v);
    // Rounding to the nearest step is off by at most half a step. With maxInt 255, 0.25 is 63.75
    // steps; stored as 64 it reads as 0.25098, off by 0.00098 where 0.00196 is allowed.
    t.m_tol = 0.5 / maxInt + 1e-9;
    t.m_stride = stride;
    return t;
}

// The file in its three forms: GLB, .gltf beside a .bin file, .gltf with a
// data URI. Returns the paths.
vector<string> writeAllForms(const CGltfWriter& w, const string& sBase)
{
    // The .gltf in File mode refers to this name, so the .bin must exist before a caller loads the
    // returned paths. Its own path is not returned, as it cannot be loaded alone.
    votest::writeGltfTestFile(sBase + ".bin", w.binBytes());
    return {votest::writeGltfTestFile(sBase + ".glb", w.toGlb()),
            votest::writeGltfTestFile(sBase + ".gltf", w.toGltf(EBufferMode::File, sBase + ".bin")),
            votest::writeGltfTestFile(sBase + "-embedded.gltf", w.toGltf(EBufferMode::DataUri))};
}

tinygltf::Model load(const string& sPath)
{
    tinygltf::Model model;
    string sErr;
    // EXPECT and not ASSERT, because ASSERT returns without a value and so works in void functions
    // only. After a failure the caller gets the model as it stands, and its own size checks have
    // to stop the test.
    EXPECT_TRUE(votest::loadTinyGltf(sPath, model, sErr)) << sPath << ": " << sErr;
    return model;
}

bool contains(const vector<string>& v, const string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

void expectAccessor(const tinygltf::Model& model, const TWritten& t)
{
    SCOPED_TRACE("accessor " + std::to_string(t.m_index));
    // The cast turns an index of -1 into a huge number, so this one check catches both ends of the
    // range.
    ASSERT_LT((size_t)t.m_index, model.accessors.size());
    const tinygltf::Accessor& a = model.accessors[(size_t)t.m_index];
    EXPECT_EQ(a.componentType, (int)t.m_comp);
    EXPECT_EQ(a.type, t.m_type);
    EXPECT_EQ(a.normalized, t.m_isNormalized);
    // A sparse accessor without base data has no buffer view, and so no stride to check.
    if (a.bufferView >= 0) {
        EXPECT_EQ(model.bufferViews[(size_t)a.bufferView].byteStride, t.m_stride);
    }
    vector<double> got;
    string sErr;
    ASSERT_TRUE(votest::readAccessor(model, t.m_index, got, sErr)) << sErr;
    // Must hold before the loop below indexes both lists together.
    ASSERT_EQ(got.size(), t.m_values.size());
    // The count is in elements and got is in components: three VEC3 elements make nine values.
    EXPECT_EQ(a.count * (size_t)tinygltf::GetNumComponentsInType((uint32_t)a.type), got.size());
    for (size_t i = 0; i < got.size(); i++)
        EXPECT_NEAR(got[i], t.m_values[i], t.m_tol) << "value " << i;
}

// Per-component min and max of v (n components).
void expectMinMax(const tinygltf::Accessor& a, const vector<float>& v, size_t n)
{
    // Also keeps the indexing by k below in range.
    ASSERT_EQ(a.minValues.size(), n);
    ASSERT_EQ(a.maxValues.size(), n);
    // Component k sits at k, k + n, k + 2n and so on; for n = 3 and k = 1 these are 1, 4, 7. v
    // must hold at least one whole element, since v[k] seeds both limits.
    for (size_t k = 0; k < n; k++) {
        float lo = v[k], hi = v[k];
        for (size_t i = k; i < v.size(); i += n)
            lo = std::min(lo, v[i]), hi = std::max(hi, v[i]);
        // Compared as floats because the file holds a short decimal: 0.1 read as a double is not
        // the double that 0.1f widens to.
        EXPECT_EQ((float)a.minValues[k], lo);
        EXPECT_EQ((float)a.maxValues[k], hi);
    }
}

// A 3 x 2 PNG of six colours, made with the engine's image writer.
vector<uint8_t> pngBytes(vector<uint8_t>& rgba)
{
    // The alpha values include partial and zero ones, so a reader or writer that drops the colour
    // of transparent pixels, or multiplies by alpha, changes the bytes.
    const uint8_t px[6][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255},
                              {255, 255, 0, 128}, {0, 255, 255, 64}, {10, 20, 30, 0}};
    ctl::VoImg img(ctl::TSize(3, 2));
    rgba.clear();
    // Pixel i goes to column i % 3 and row i / 3, so i = 4 is (1, 1). rgba collects the same
    // pixels row by row, the layout in which tinygltf returns a decoded picture.
    for (int i = 0; i < 6; i++) {
        img.setPx(ctl::TPos((float)(i % 3), (float)(i / 3)), ctl::VoImg::TPixel(px[i][0], px[i][1], px[i][2], px[i][3]));
        rgba.insert(rgba.end(), px[i], px[i] + 4);
    }
    const string sPath = votest::gltfOutPath("gltf_writer_pic.png");
    EXPECT_TRUE(img.saveFile(sPath));
    bool isOK = false;
    const string s = ctl::sFromFile(sPath, isOK);
    EXPECT_TRUE(isOK);
    return vector<uint8_t>(s.begin(), s.end());
}

} // namespace

TEST(GltfWriter, AccessorsReadBackInEveryForm)
{
    CGltfWriter w;
    // Every accessor added to w needs an entry here, because the loop at the end asserts that the
    // counts agree. The order is free, as each entry carries its index.
    vector<TWritten> written;
    const vector<float> pos = {0.1f, -2.5f, 0.001f, 12345.678f, 0, 7, -1, 3.25f, 1e-7f, 2, -4.5f, 0.5f};
    const int posAcc = w.addFloats(pos, EType::Vec3);
    written.push_back({posAcc, EComp::F32, TINYGLTF_TYPE_VEC3, false, asDoubles(pos), 0, 0});

    // Each list reaches high into its type. 65535 is the primitive restart value for 16-bit
    // indices, so 65534 is the largest usable one; 4000000000 does not fit a signed 32-bit integer
    // and would expose a wrong cast.
    const vector<uint32_t> idx8 = {0, 1, 2, 2, 1, 3}, idx16 = {0, 300, 65534}, idx32 = {0, 70000, 4000000000u};
    const int idx8Acc = w.addIndices(idx8, EComp::U8);
    written.push_back({idx8Acc, EComp::U8, TINYGLTF_TYPE_SCALAR, false, {0, 1, 2, 2, 1, 3}, 0, 0});
    written.push_back({w.addIndices(idx16, EComp::U16), EComp::U16, TINYGLTF_TYPE_SCALAR, false, {0, 300, 65534}, 0, 0});
    written.push_back({w.addIndices(idx32, EComp::U32), EComp::U32, TINYGLTF_TYPE_SCALAR, false, {0, 70000, 4e9}, 0, 0});
    // An index that does not fit is refused and not cut down to 0. The accessor count checked
    // later also shows that the refused call left no accessor behind.
    EXPECT_THROW(w.addIndices({256}, EComp::U8), std::out_of_range);

    // Quantized: each element padded to 4 bytes.
    const vector<float> qPos = {-1, -0.5f, 0.25f, 1, 0, 0.5f, 0.3f, -0.7f, 0.9f};
    const vector<float> qNorm = {0, 1, 0, -1, 0, 0, 0, 0, -1};
    const vector<float> qUv = {0, 1, 0.5f, 0.25f, 0.1f, 0.9f};
    const vector<float> qWide = {0, 3, 65535, 17, 40000, 2};
    const int qPosAcc = w.addQuantized(qPos, EType::Vec3, EComp::I16, true);
    const int qNormAcc = w.addQuantized(qNorm, EType::Vec3, EComp::I8, true);
    const int qUvAcc = w.addQuantized(qUv, EType::Vec2, EComp::U8, true);
    // The last argument is the padded element size: three I16 take 6 bytes and are padded to 8,
    // three I8 take 3 and two U8 take 2, both padded to 4.
    written.push_back(quantized(qPosAcc, EComp::I16, TINYGLTF_TYPE_VEC3, qPos, 32767, 8));
    written.push_back(quantized(qNormAcc, EComp::I8, TINYGLTF_TYPE_VEC3, qNorm, 127, 4));
    written.push_back(quantized(qUvAcc, EComp::U8, TINYGLTF_TYPE_VEC2, qUv, 255, 4));
    // Not normalized, so the integers themselves come back and the tolerance is 0. 40000 and 65535
    // lie above the signed 16-bit range.
    written.push_back({w.addQuantized(qWide, EType::Vec3, EComp::U16, false), EComp::U16, TINYGLTF_TYPE_VEC3, false,
                       asDoubles(qWide), 0, 8});

    // Sparse: over a buffer view, and over none (zeros).
    const vector<float> sparseVals = {9, 8, 7, -1, -2, -3};
    vector<double> sparseOverBase = asDoubles(pos);
    // Elements 1 and 3 of a VEC3 accessor start at floats 3 and 9. The first three sparse values
    // go to the one, the last three to the other.
    std::copy(sparseVals.begin(), sparseVals.begin() + 3, sparseOverBase.begin() + 3);
    std::copy(sparseVals.begin() + 3, sparseVals.end(), sparseOverBase.begin() + 9);
    const int sparseA = w.addSparseFloats(4, EType::Vec3, pos, {1, 3}, EComp::U8, sparseVals);
    // With no base values, the elements not named are zero: 7 and 9 land at 0 and 4 and the three
    // between stay 0.
    const int sparseB = w.addSparseFloats(5, EType::Scalar, {}, {0, 4}, EComp::U16, {7, 9});
    written.push_back({sparseA, EComp::F32, TINYGLTF_TYPE_VEC3, false, sparseOverBase, 0, 0});
    written.push_back({sparseB, EComp::F32, TINYGLTF_TYPE_SCALAR, false, {7, 0, 0, 0, 9}, 0, 0});

    TPrimitive plain, packed;
    plain.m_attributes["POSITION"] = posAcc;
    plain.m_indices = idx8Acc;
    // The packed positions and normals are what calls for KHR_mesh_quantization below; normalized
    // U8 texture coordinates are part of core glTF.
    packed.m_attributes = {{"POSITION", qPosAcc}, {"NORMAL", qNormAcc}, {"TEXCOORD_0", qUvAcc}};
    packed.m_mode = EMode::TriangleStrip;
    w.addMesh("Mixed", {plain, packed});

    for (const string& sPath : writeAllForms(w, "gltf_writer_accessors")) {
        SCOPED_TRACE(sPath);
        const tinygltf::Model model = load(sPath);
        ASSERT_EQ(model.buffers.size(), 1u);
        // Exact equality also means that padding at the end of the GLB's binary chunk does not
        // count as buffer data.
        EXPECT_EQ(model.buffers[0].data, w.binBytes());
        ASSERT_EQ(model.accessors.size(), written.size());
        for (const TWritten& t : written)
            expectAccessor(model, t);
        expectMinMax(model.accessors[(size_t)posAcc], pos, 3);
        // The limits describe the values after replacement: x is then 0.1, 9, -1, -1, so the
        // minimum is -1.
        EXPECT_EQ(model.accessors[(size_t)sparseA].minValues[0], -1.0);
        EXPECT_EQ(model.accessors[(size_t)sparseB].bufferView, -1);
        EXPECT_EQ(model.accessors[(size_t)sparseB].sparse.count, 2);
        // Vertex data and index data must carry different targets in their buffer views.
        EXPECT_EQ(model.bufferViews[(size_t)model.accessors[(size_t)posAcc].bufferView].target, 34962);
        EXPECT_EQ(model.bufferViews[(size_t)model.accessors[(size_t)idx8Acc].bufferView].target, 34963);
        ASSERT_EQ(model.meshes.size(), 1u);
        ASSERT_EQ(model.meshes[0].primitives.size(), 2u);
        EXPECT_EQ(model.meshes[0].primitives[1].mode, TINYGLTF_MODE_TRIANGLE_STRIP);
        EXPECT_EQ(model.meshes[0].primitives[1].attributes.at("NORMAL"), qNormAcc);
        // The comparison is with the whole list, so the extension must appear once although two
        // attributes call for it.
        EXPECT_EQ(model.extensionsRequired, vector<string>{"KHR_mesh_quantization"});
        EXPECT_TRUE(contains(model.extensionsUsed, "KHR_mesh_quantization"));
    }
}

TEST(GltfWriter, QuantizationExtensionOnlyWhenNeeded)
{
    // Normalized U8 texture coordinates need no extension.
    CGltfWriter w;
    TPrimitive p;
    p.m_attributes["POSITION"] = w.addFloats({0, 0, 0, 1, 0, 0, 0, 1, 0}, EType::Vec3);
    p.m_attributes["TEXCOORD_0"] = w.addQuantized({0, 0, 1, 0, 0, 1}, EType::Vec2, EComp::U8, true);
    w.addMesh("Core", {p});
    const tinygltf::Model model = load(votest::writeGltfTestFile("gltf_writer_core.glb", w.toGlb()));
    // An entry here would make loaders that do not know the extension refuse a file that needs
    // nothing special.
    EXPECT_TRUE(model.extensionsRequired.empty());
    EXPECT_TRUE(model.extensionsUsed.empty());
}

TEST(GltfWriter, GlbChunksArePaddedAndMeasured)
{
    // Data of k + 1 bytes runs through 1 to 4, which needs 3, 2, 1 and 0 bytes of padding. The
    // growing name shifts the length of the JSON in the same way.
    for (size_t k = 0; k < 4; k++) {
        SCOPED_TRACE("name and data of " + std::to_string(k) + " bytes");
        CGltfWriter w;
        TNode n;
        n.m_sName = string(k, 'n');
        w.setDefaultScene(w.addScene("", {w.addNode(n)}));
        const vector<uint8_t> data(k + 1, 0xAB);
        w.addBufferView(data);
        const vector<uint8_t> glb = w.toGlb();

        // Puts a little-endian number together byte by byte, so it depends neither on the
        // machine's byte order nor on alignment. at() throws when a wrong length leads past the
        // end.
        auto u32 = [&glb](size_t at) {
            uint32_t v = 0;
            for (size_t i = 0; i < 4; i++)
                v |= (uint32_t)glb.at(at + i) << (8 * i);
            return v;
        };
        // A 12-byte file header and two 8-byte chunk headers are the least that a GLB with both
        // chunks can have.
        ASSERT_GE(glb.size(), 28u);
        EXPECT_EQ(std::memcmp(glb.data(), "glTF", 4), 0);
        EXPECT_EQ(u32(4), 2u);
        EXPECT_EQ(u32(8), glb.size());
        // Right after the file header comes the JSON chunk: its length at 12, its type at 16 and
        // its text from 20.
        const size_t jsonLen = u32(12);
        EXPECT_EQ(u32(16), 0x4E4F534Au);
        EXPECT_EQ(jsonLen % 4, 0u);
        const string sJson(glb.begin() + 20, glb.begin() + 20 + (std::ptrdiff_t)jsonLen);
        // The last brace ends the document. What follows may only be spaces, and fewer than four,
        // so the padding is no longer than needed.
        const size_t end = sJson.rfind('}');
        ASSERT_NE(end, string::npos);
        EXPECT_EQ(sJson.find_first_not_of(' ', end + 1), string::npos);
        EXPECT_LT(sJson.size() - end - 1, 4u);

        // The second chunk starts where the first ends: with a JSON length of 100 its header is at
        // 120 and its data at 128.
        const size_t bin = 20 + jsonLen;
        const size_t binLen = u32(bin);
        EXPECT_EQ(u32(bin + 4), 0x004E4942u);
        EXPECT_EQ(binLen % 4, 0u);
        // The binary chunk must be the last thing in the file, with no bytes after it.
        EXPECT_EQ(bin + 8 + binLen, glb.size());
        EXPECT_TRUE(std::equal(data.begin(), data.end(), glb.begin() + (std::ptrdiff_t)(bin + 8)));
        // Binary padding is zeros, unlike the spaces after the JSON.
        EXPECT_TRUE(std::all_of(glb.begin() + (std::ptrdiff_t)(bin + 8 + data.size()), glb.end(),
                                [](uint8_t b) { return b == 0; }));

        tinygltf::TinyGLTF loader;
        tinygltf::Model model;
        string sErr, sWarn;
        ASSERT_TRUE(loader.LoadBinaryFromMemory(&model, &sErr, &sWarn, glb.data(), (unsigned)glb.size())) << sErr;
        // The loader must give back the true length and not the padded one: for k = 0 one byte,
        // although the chunk holds four.
        EXPECT_EQ(model.buffers.at(0).data, data);
        EXPECT_EQ(model.nodes.at(0).name, n.m_sName);
    }
    // No binary data: no BIN chunk, no buffer.
    CGltfWriter w;
    w.addScene("Empty", {});
    const vector<uint8_t> glb = w.toGlb();
    // With the JSON chunk alone the size is 20 plus its length. Two bytes of the length are read,
    // which is enough below 65536; the shift binds tighter than the |.
    EXPECT_EQ(glb.size(), 20u + (size_t)(glb[12] | glb[13] << 8));
    EXPECT_EQ(w.toGltf(EBufferMode::DataUri).find("buffers"), string::npos);
}

TEST(GltfWriter, SceneGraphMaterialsLightsCameras)
{
    CGltfWriter w;
    vector<uint8_t> rgba;
    const int image = w.addImageDataUri(pngBytes(rgba), "image/png");
    // The second sampler takes all its defaults, to show below what an unset wrap mode and filter
    // read as.
    const int samplerA = w.addSampler(K_gltfClamp, K_gltfMirror, K_gltfNearest, K_gltfLinear), samplerB = w.addSampler();
    const int texA = w.addTexture(samplerA, image), texB = w.addTexture(-1, image);
    // The image and sampler are in use already or default, and still a new texture is made:
    // indices count calls, here 0, 1, 2.
    EXPECT_EQ(w.addTexture(samplerB, image), 2);

    TMaterial painted;
    painted.m_sName = "Painted";
    const float base[4] = {0.2f, 0.4f, 0.6f, 0.8f};
    std::copy(base, base + 4, painted.m_baseColor);
    painted.m_metallic = 0.1f;
    painted.m_roughness = 0.7f;
    painted.m_emissive[0] = 0.3f;
    painted.m_alphaMode = EAlphaMode::Mask;
    painted.m_alphaCutoff = 0.25f;
    painted.m_isDoubleSided = true;
    painted.m_baseColorTex.m_texture = texA;
    painted.m_baseColorTex.m_texCoord = 1;
    painted.m_baseColorTex.m_hasTransform = true;
    painted.m_baseColorTex.m_offset[0] = 0.5f;
    painted.m_baseColorTex.m_rotation = 0.3f;
    painted.m_baseColorTex.m_scale[1] = 4;
    // The texture uses set 1 and its transform overrides that with set 0. The 0 is a real value
    // here and must be written, not dropped as a default.
    painted.m_baseColorTex.m_transformTexCoord = 0;
    painted.m_normalTex.m_texture = texB;
    TMaterial glow;
    glow.m_isUnlit = true;
    glow.m_alphaMode = EAlphaMode::Blend;
    glow.m_emissiveStrength = 5;
    const int mPainted = w.addMaterial(painted), mGlow = w.addMaterial(glow);
    // A material left untouched, to check that it reads back with glTF's own defaults: metallic 1
    // and OPAQUE.
    w.addMaterial(TMaterial());
    const int mesh = addShapeMesh(w, "Cube", cubeShape(0.5f), mPainted);

    TCamera eye;
    eye.m_sName = "Eye";
    eye.m_aspect = 1.5f;
    // tinygltf reports 0 for a perspective camera without a zfar, and 0 is what the check below
    // expects.
    eye.m_zfar = 0;
    TCamera flat;
    flat.m_isPerspective = false;
    flat.m_xmag = 2;
    flat.m_ymag = 1.5f;
    TLight spot;
    spot.m_type = ELight::Spot;
    spot.m_color[1] = 0.5f;
    spot.m_intensity = 20;
    spot.m_range = 10;
    spot.m_innerCone = 0.2f;
    spot.m_outerCone = 0.6f;

    TNode a, b, c, root, other;
    a.m_mesh = mesh;
    a.m_t = {{1, 2, 3}};
    // A unit quaternion whose components are exact in binary, so it can be compared as doubles
    // without a cast. The translation and scale are whole numbers for the same reason.
    a.m_r = {{0.5f, 0.5f, 0.5f, 0.5f}};
    a.m_s = {{2, 3, 4}};
    b.m_hasMatrix = true;
    // Sixteen different values from -3 to 4.5, not a meaningful transform, so that a transposed or
    // swapped entry shows. Halves are exact in a float.
    for (size_t i = 0; i < 16; i++)
        b.m_matrix[i] = (float)i * 0.5f - 3;
    b.m_camera = w.addCamera(eye);
    c.m_light = w.addLight(spot);
    root.m_sName = "Root";
    // A braced list is evaluated from left to right, so a, b and c become nodes 0, 1 and 2. Root
    // is then 3 and other 4, the numbers the checks below rely on.
    root.m_children = {w.addNode(a), w.addNode(b), w.addNode(c)};
    other.m_camera = w.addCamera(flat);
    other.m_light = w.addLight(TLight());
    const int rootIdx = w.addNode(root), otherIdx = w.addNode(other);
    w.addScene("First", {otherIdx});
    // The default is the second scene, because 0 would not show whether the setting was written at
    // all.
    w.setDefaultScene(w.addScene("Second", {rootIdx}));
    w.useExtension("KHR_draco_mesh_compression");

    for (const string& sPath : writeAllForms(w, "gltf_writer_scene")) {
        SCOPED_TRACE(sPath);
        const tinygltf::Model m = load(sPath);
        ASSERT_EQ(m.nodes.size(), 5u);
        EXPECT_EQ(m.nodes[3].name, "Root");
        EXPECT_EQ(m.nodes[3].children, (vector<int>{0, 1, 2}));
        EXPECT_EQ(m.nodes[0].mesh, mesh);
        EXPECT_EQ(m.nodes[0].translation, (vector<double>{1, 2, 3}));
        EXPECT_EQ(m.nodes[0].rotation, (vector<double>{0.5, 0.5, 0.5, 0.5}));
        EXPECT_EQ(m.nodes[0].scale, (vector<double>{2, 3, 4}));
        // glTF allows a node either a matrix or translation, rotation and scale, so each node must
        // have written one form and left out the other.
        EXPECT_TRUE(m.nodes[0].matrix.empty());
        ASSERT_EQ(m.nodes[1].matrix.size(), 16u);
        EXPECT_EQ(asFloats(m.nodes[1].matrix), vector<float>(b.m_matrix.begin(), b.m_matrix.end()));
        EXPECT_TRUE(m.nodes[1].translation.empty());
        // Light indices follow the addLight calls: the spot light came first, the default light
        // second.
        EXPECT_EQ(m.nodes[2].extensions.at("KHR_lights_punctual").Get("light").GetNumberAsInt(), 0);
        EXPECT_EQ(m.nodes[4].extensions.at("KHR_lights_punctual").Get("light").GetNumberAsInt(), 1);
        EXPECT_EQ(m.nodes[4].camera, 1);
        ASSERT_EQ(m.scenes.size(), 2u);
        EXPECT_EQ(m.scenes[1].name, "Second");
        EXPECT_EQ(m.scenes[1].nodes, vector<int>{3});
        EXPECT_EQ(m.defaultScene, 1);

        ASSERT_EQ(m.cameras.size(), 2u);
        EXPECT_EQ(m.cameras[0].type, "perspective");
        EXPECT_EQ(m.cameras[0].name, "Eye");
        EXPECT_EQ(m.cameras[0].perspective.aspectRatio, 1.5);
        // Cast to float because the decimal in the file need not be exact as a double; 1.5 above
        // is exact and needs no cast.
        EXPECT_EQ((float)m.cameras[0].perspective.yfov, eye.m_yfov);
        EXPECT_EQ((float)m.cameras[0].perspective.znear, eye.m_znear);
        EXPECT_EQ(m.cameras[0].perspective.zfar, 0.0);
        EXPECT_EQ(m.cameras[1].type, "orthographic");
        EXPECT_EQ(m.cameras[1].orthographic.ymag, 1.5);
        EXPECT_EQ((float)m.cameras[1].orthographic.zfar, flat.m_zfar);
        ASSERT_EQ(m.lights.size(), 2u);
        EXPECT_EQ(m.lights[0].type, "spot");
        EXPECT_EQ(m.lights[0].color, (vector<double>{1, 0.5, 1}));
        EXPECT_EQ(m.lights[0].intensity, 20.0);
        EXPECT_EQ(m.lights[0].range, 10.0);
        EXPECT_EQ((float)m.lights[0].spot.innerConeAngle, 0.2f);
        EXPECT_EQ((float)m.lights[0].spot.outerConeAngle, 0.6f);
        EXPECT_EQ(m.lights[1].type, "point");
        EXPECT_EQ(m.lights[1].intensity, 1.0);

        ASSERT_EQ(m.samplers.size(), 2u);
        EXPECT_EQ(m.samplers[0].wrapS, K_gltfClamp);
        EXPECT_EQ(m.samplers[0].wrapT, K_gltfMirror);
        EXPECT_EQ(m.samplers[0].magFilter, K_gltfNearest);
        EXPECT_EQ(m.samplers[0].minFilter, K_gltfLinear);
        EXPECT_EQ(m.samplers[1].wrapS, K_gltfRepeat);
        // tinygltf's value for a filter that the file does not give.
        EXPECT_EQ(m.samplers[1].minFilter, -1);
        ASSERT_EQ(m.textures.size(), 3u);
        EXPECT_EQ(m.textures[0].sampler, samplerA);
        EXPECT_EQ(m.textures[1].sampler, -1);
        // Several textures may share one image: this one has no sampler but the same source as the
        // first.
        EXPECT_EQ(m.textures[1].source, image);

        ASSERT_EQ(m.materials.size(), 3u);
        const tinygltf::Material& p = m.materials[(size_t)mPainted];
        EXPECT_EQ(p.name, "Painted");
        EXPECT_EQ(asFloats(p.pbrMetallicRoughness.baseColorFactor), vector<float>(base, base + 4));
        EXPECT_EQ((float)p.pbrMetallicRoughness.metallicFactor, 0.1f);
        EXPECT_EQ((float)p.pbrMetallicRoughness.roughnessFactor, 0.7f);
        // Red alone was set, yet the factor is written as a full triple.
        EXPECT_EQ(asFloats(p.emissiveFactor), (vector<float>{0.3f, 0, 0}));
        EXPECT_EQ(p.alphaMode, "MASK");
        EXPECT_EQ(p.alphaCutoff, 0.25);
        EXPECT_TRUE(p.doubleSided);
        EXPECT_EQ(p.normalTexture.index, texB);
        const tinygltf::TextureInfo& bt = p.pbrMetallicRoughness.baseColorTexture;
        EXPECT_EQ(bt.index, texA);
        EXPECT_EQ(bt.texCoord, 1);
        const tinygltf::Value& xf = bt.extensions.at("KHR_texture_transform");
        EXPECT_EQ(xf.Get("offset").Get(0).GetNumberAsDouble(), 0.5);
        EXPECT_EQ(xf.Get("offset").Get(1).GetNumberAsDouble(), 0.0);
        EXPECT_EQ((float)xf.Get("rotation").GetNumberAsDouble(), 0.3f);
        EXPECT_EQ(xf.Get("scale").Get(1).GetNumberAsDouble(), 4.0);
        EXPECT_EQ(xf.Get("texCoord").GetNumberAsInt(), 0);
        const tinygltf::Material& g = m.materials[(size_t)mGlow];
        EXPECT_EQ(g.alphaMode, "BLEND");
        // This extension has no properties; the presence of its object is what marks the material
        // as unlit.
        EXPECT_TRUE(g.extensions.at("KHR_materials_unlit").IsObject());
        EXPECT_EQ(g.extensions.at("KHR_materials_emissive_strength").Get("emissiveStrength").GetNumberAsDouble(), 5.0);
        EXPECT_EQ(m.materials[2].pbrMetallicRoughness.metallicFactor, 1.0);
        EXPECT_EQ(m.materials[2].alphaMode, "OPAQUE");

        // The first name comes from the useExtension call alone. The others follow from the
        // content: lights, a texture transform, an unlit material and an emissive strength other
        // than 1.
        for (const char* sExt : {"KHR_draco_mesh_compression", "KHR_lights_punctual", "KHR_texture_transform",
                                 "KHR_materials_unlit", "KHR_materials_emissive_strength"})
            EXPECT_TRUE(contains(m.extensionsUsed, sExt)) << sExt;
        // Being used does not make an extension required: a loader without these can still open
        // the file.
        EXPECT_TRUE(m.extensionsRequired.empty());
    }
}

TEST(GltfWriter, SkinsMorphTargetsAndAnimationsReadBack)
{
    CGltfWriter w;
    vector<TWritten> written;
    // Notes the expected values and hands the index back, so it can wrap the call that adds the
    // accessor. It suits plain floats only: exact values and no stride.
    auto floats = [&written](int index, int type, const vector<float>& v) {
        written.push_back({index, EComp::F32, type, false, asDoubles(v), 0, 0});
        return index;
    };
    // Four vertices on two joints, in 8-bit and 16-bit joints with
    // normalized weights of the same width (each element 4 or 8 bytes: no
    // stride written), and float weights.
    const vector<float> pos = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    // 255 here and 300 and 65535 below test the width of the storage, not the skin, which has two
    // joints. 300 would not survive in 8 bits.
    const vector<float> joints8 = {0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 255, 0, 0, 0};
    const vector<float> joints16 = {0, 1, 0, 0, 300, 0, 0, 0, 0, 1, 0, 0, 65535, 0, 0, 0};
    // Each vertex's weights add up to 1, and quantizing keeps that: 0.6 and 0.4 become 153 and 102
    // in 8 bits, together 255.
    const vector<float> weights = {0.6f, 0.4f, 0, 0, 1, 0, 0, 0, 0.2f, 0.8f, 0, 0, 1, 0, 0, 0};
    const int posAcc = floats(w.addFloats(pos, EType::Vec3), TINYGLTF_TYPE_VEC3, pos);
    const int j8 = w.addQuantized(joints8, EType::Vec4, EComp::U8, false);
    const int j16 = w.addQuantized(joints16, EType::Vec4, EComp::U16, false);
    written.push_back({j8, EComp::U8, TINYGLTF_TYPE_VEC4, false, asDoubles(joints8), 0, 0});
    written.push_back({j16, EComp::U16, TINYGLTF_TYPE_VEC4, false, asDoubles(joints16), 0, 0});
    const int w8 = w.addQuantized(weights, EType::Vec4, EComp::U8, true);
    const int w16 = w.addQuantized(weights, EType::Vec4, EComp::U16, true);
    written.push_back(quantized(w8, EComp::U8, TINYGLTF_TYPE_VEC4, weights, 255, 0));
    written.push_back(quantized(w16, EComp::U16, TINYGLTF_TYPE_VEC4, weights, 65535, 0));
    const int wF = floats(w.addFloats(weights, EType::Vec4), TINYGLTF_TYPE_VEC4, weights);

    const vector<float> dPos0 = {0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4}, dPos1 = {1, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0};
    const vector<float> dNorm1 = {0, 0.5f, 0, 0, 0, 0, 0, 0, 0, 0, -0.5f, 0};
    const int t0 = floats(w.addFloats(dPos0, EType::Vec3), TINYGLTF_TYPE_VEC3, dPos0);
    const int t1 = floats(w.addFloats(dPos1, EType::Vec3), TINYGLTF_TYPE_VEC3, dPos1);
    const int n1 = floats(w.addFloats(dNorm1, EType::Vec3), TINYGLTF_TYPE_VEC3, dNorm1);
    // Two matrices, column by column: the identity, and a move by -1 along x, which undoes a joint
    // placed at x = 1.
    const vector<float> ibm = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0,  0, 0, 1,
                               1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 1};
    // Inverse bind matrices are neither vertex nor index data, so their view is given no target.
    const int ibmAcc = floats(w.addFloats(ibm, EType::Mat4, ETarget::None), TINYGLTF_TYPE_MAT4, ibm);

    TPrimitive narrow, wide, plain;
    narrow.m_attributes = {{"POSITION", posAcc}, {"JOINTS_0", j8}, {"WEIGHTS_0", w8}};
    // One map per target. The second also moves normals, so the targets need not share the same
    // attributes.
    narrow.m_targets = {{{"POSITION", t0}}, {{"POSITION", t1}, {"NORMAL", n1}}};
    wide.m_attributes = {{"POSITION", posAcc}, {"JOINTS_0", j16}, {"WEIGHTS_0", w16}};
    // glTF wants the same number of targets in all primitives of a mesh, since the mesh's weights
    // apply to each of them.
    wide.m_targets = narrow.m_targets;
    plain.m_attributes = {{"POSITION", posAcc}, {"JOINTS_0", j8}, {"WEIGHTS_0", wF}};
    TMesh morphed;
    morphed.m_sName = "Morphed";
    morphed.m_prims = {narrow, wide};
    // One weight per target, so two here and two in the skinned node, whose own values take the
    // place of the mesh's.
    morphed.m_weights = {0.25f, 0.5f};
    const int morphedMesh = w.addMesh(morphed), plainMesh = w.addMesh("Plain", {plain});

    TNode root, tip, skinned, still;
    // Children, skin and scene are given by indices that do not exist yet. They come true because
    // the loop below adds root, tip, skinned and still as 0 to 3, so that order must stay.
    root.m_children = {1};
    skinned.m_mesh = morphedMesh;
    skinned.m_skin = 0;
    skinned.m_weights = {0.75f, 0.125f};
    still.m_mesh = plainMesh;
    for (const TNode& n : {root, tip, skinned, still})
        w.addNode(n);
    // Node 1 is left out because it is a child of node 0; glTF lets a scene list root nodes only.
    w.setDefaultScene(w.addScene("", {0, 2, 3}));
    TSkin arm, bare;
    arm.m_sName = "Arm";
    arm.m_inverseBindMatrices = ibmAcc;
    arm.m_skeleton = 0;
    arm.m_joints = {0, 1};
    // Joints alone, to check that the matrices and the skeleton are left out when not set.
    bare.m_joints = {1};
    EXPECT_EQ(w.addSkin(arm), 0);
    EXPECT_EQ(w.addSkin(bare), 1);

    // One sampler of each interpolation and a channel of each path; a
    // second animation shares the first sampler's accessors.
    struct TKeys {
        vector<float> m_times, m_values;
        EType m_type;
        int m_tinyType;
        EInterpolation m_interp;
        const char* m_sInterp;
        int m_node;
        EAnimPath m_path;
        const char* m_sPath;
    };
    // The number of values follows from the keys: 3 rotations of 4 make 12, and 2 weight keys for
    // 2 targets make 4. The cubic spline stores an in-tangent, a value and an out-tangent per key,
    // so 2 keys of VEC3 take 18.
    const vector<TKeys> keys = {
        {{0, 1}, {0, 0, 0, 2, 0, 0}, EType::Vec3, TINYGLTF_TYPE_VEC3, EInterpolation::Linear, "LINEAR", 0,
         EAnimPath::Translation, "translation"},
        {{0.25f, 0.5f, 2}, {0, 0, 0, 1, 0, 0, 1, 0, 0, K_s45f, 0, K_s45f}, EType::Vec4, TINYGLTF_TYPE_VEC4,
         EInterpolation::Step, "STEP", 1, EAnimPath::Rotation, "rotation"},
        {{0, 1.5f}, {0, 0, 0, 1, 1, 1, 2, 2, 2, -1, -1, -1, 3, 3, 3, 0, 0, 0}, EType::Vec3, TINYGLTF_TYPE_VEC3,
         EInterpolation::CubicSpline, "CUBICSPLINE", 0, EAnimPath::Scale, "scale"},
        {{0, 1}, {0, 1, 1, 0}, EType::Scalar, TINYGLTF_TYPE_SCALAR, EInterpolation::Linear, "LINEAR", 2,
         EAnimPath::Weights, "weights"},
    };
    TAnimation wave, again;
    wave.m_sName = "Wave";
    for (const TKeys& k : keys) {
        const TAnimSampler s = w.addKeys(k.m_times, k.m_values, k.m_type, k.m_interp);
        EXPECT_EQ(s.m_interpolation, k.m_interp);
        floats(s.m_input, TINYGLTF_TYPE_SCALAR, k.m_times);
        floats(s.m_output, k.m_tinyType, k.m_values);
        // The channel goes in before its sampler, so the current size is the index the sampler is
        // about to get.
        wave.m_channels.push_back({(int)wave.m_samplers.size(), k.m_node, k.m_path});
        wave.m_samplers.push_back(s);
    }
    // Copying the sampler copies its accessor indices, so both animations use the same data and no
    // accessor is added.
    again.m_samplers = {wave.m_samplers[0]};
    again.m_channels = {{0, 1, EAnimPath::Translation}};
    EXPECT_EQ(w.addAnimation(wave), 0);
    EXPECT_EQ(w.addAnimation(again), 1);
    const CJson& linear = w.json()["animations"].at(0)["samplers"].at(0);
    // LINEAR is glTF's default and is left out of the JSON; tinygltf fills it in, so the checks
    // below still find the word.
    EXPECT_EQ(linear.find("interpolation"), nullptr);

    for (const string& sPath : writeAllForms(w, "gltf_writer_anim")) {
        SCOPED_TRACE(sPath);
        const tinygltf::Model m = load(sPath);
        for (const TWritten& t : written)
            expectAccessor(m, t);
        // Joints as unsigned integers and weights as normalized unsigned integers are core glTF,
        // so this quantized data needs no extension.
        EXPECT_TRUE(m.extensionsRequired.empty());

        ASSERT_EQ(m.meshes.size(), 2u);
        const tinygltf::Mesh& mm = m.meshes[(size_t)morphedMesh];
        EXPECT_EQ(mm.weights, (vector<double>{0.25, 0.5}));
        EXPECT_TRUE(m.meshes[(size_t)plainMesh].weights.empty());
        ASSERT_EQ(mm.primitives.size(), 2u);
        for (size_t p = 0; p < 2; p++) {
            ASSERT_EQ(mm.primitives[p].targets.size(), 2u);
            // The whole map is compared, so an attribute too many fails as well as one missing.
            EXPECT_EQ(mm.primitives[p].targets[0], (std::map<string, int>{{"POSITION", t0}}));
            EXPECT_EQ(mm.primitives[p].targets[1], (std::map<string, int>{{"POSITION", t1}, {"NORMAL", n1}}));
        }
        EXPECT_EQ(mm.primitives[1].attributes, wide.m_attributes);
        EXPECT_TRUE(m.meshes[(size_t)plainMesh].primitives.at(0).targets.empty());

        ASSERT_EQ(m.nodes.size(), 4u);
        EXPECT_EQ(m.nodes[2].skin, 0);
        EXPECT_EQ(m.nodes[2].weights, (vector<double>{0.75, 0.125}));
        EXPECT_EQ(m.nodes[3].skin, -1);
        EXPECT_TRUE(m.nodes[3].weights.empty());

        ASSERT_EQ(m.skins.size(), 2u);
        EXPECT_EQ(m.skins[0].name, "Arm");
        EXPECT_EQ(m.skins[0].inverseBindMatrices, ibmAcc);
        EXPECT_EQ(m.skins[0].skeleton, 0);
        EXPECT_EQ(m.skins[0].joints, (vector<int>{0, 1}));
        EXPECT_EQ(m.skins[1].inverseBindMatrices, -1);
        EXPECT_EQ(m.skins[1].skeleton, -1);
        EXPECT_EQ(m.skins[1].joints, vector<int>{1});

        ASSERT_EQ(m.animations.size(), 2u);
        const tinygltf::Animation& a = m.animations[0];
        EXPECT_EQ(a.name, "Wave");
        ASSERT_EQ(a.samplers.size(), keys.size());
        ASSERT_EQ(a.channels.size(), keys.size());
        for (size_t i = 0; i < keys.size(); i++) {
            SCOPED_TRACE(keys[i].m_sPath);
            EXPECT_EQ(a.samplers[i].input, wave.m_samplers[i].m_input);
            EXPECT_EQ(a.samplers[i].output, wave.m_samplers[i].m_output);
            EXPECT_EQ(a.samplers[i].interpolation, keys[i].m_sInterp);
            EXPECT_EQ(a.channels[i].sampler, (int)i);
            EXPECT_EQ(a.channels[i].target_node, keys[i].m_node);
            EXPECT_EQ(a.channels[i].target_path, keys[i].m_sPath);
            const tinygltf::Accessor& times = m.accessors[(size_t)a.samplers[i].input];
            // Viewers take an animation's length from the limits of its key times, and glTF
            // requires them on this accessor.
            expectMinMax(times, keys[i].m_times, 1);
            // 0 is what tinygltf gives for a view without a target; key times and values are not
            // vertex data.
            EXPECT_EQ(m.bufferViews[(size_t)times.bufferView].target, 0);
            EXPECT_EQ(m.bufferViews[(size_t)m.accessors[(size_t)a.samplers[i].output].bufferView].target, 0);
        }
        const tinygltf::Animation& b = m.animations[1];
        EXPECT_TRUE(b.name.empty());
        ASSERT_EQ(b.samplers.size(), 1u);
        // Equal indices show that the data is shared and not a second copy with the same content.
        EXPECT_EQ(b.samplers[0].input, a.samplers[0].input);
        EXPECT_EQ(b.samplers[0].output, a.samplers[0].output);
        ASSERT_EQ(b.channels.size(), 1u);
        EXPECT_EQ(b.channels[0].target_node, 1);
    }
}

TEST(GltfWriter, ChannelWithoutNodeAndUnevenKeys)
{
    CGltfWriter w;
    TAnimation a;
    a.m_samplers = {w.addKeys({0, 1}, {0, 0, 0, 1, 1, 1}, EType::Vec3)};
    // A node of -1 means that the channel has no target node. The key must then be missing from
    // the JSON, as -1 is no valid index, while the path stays.
    a.m_channels = {{0, -1, EAnimPath::Scale}};
    w.addAnimation(a);
    const CJson& target = w.json()["animations"].at(0)["channels"].at(0)["target"];
    EXPECT_EQ(target.find("node"), nullptr);
    // ASSERT, because the next line follows the pointer.
    ASSERT_NE(target.find("path"), nullptr);
    EXPECT_EQ(target.find("path")->str(), "scale");

    // Values per key: elements of the type, three times for CUBICSPLINE;
    // weights have any number of scalars per key.
    struct TCase {
        vector<float> m_times, m_values;
        EType m_type;
        EInterpolation m_interp;
        bool m_isEven;
    };
    // Two VEC3 keys need 6 values, or 18 as a cubic spline, where 6 is too few. Three scalar keys
    // accept 9 values, as three weights each, but not 8. No keys, or a key without values, is
    // refused too.
    const TCase cases[] = {
        {{0, 1}, vector<float>(6), EType::Vec3, EInterpolation::Linear, true},
        {{0, 1}, vector<float>(5), EType::Vec3, EInterpolation::Linear, false},
        {{0, 1}, vector<float>(6), EType::Vec3, EInterpolation::CubicSpline, false},
        {{0, 1}, vector<float>(18), EType::Vec3, EInterpolation::CubicSpline, true},
        {{0, 1, 2}, vector<float>(9), EType::Scalar, EInterpolation::Step, true},
        {{0, 1, 2}, vector<float>(8), EType::Scalar, EInterpolation::Step, false},
        {{}, {}, EType::Scalar, EInterpolation::Linear, false},
        {{0}, {}, EType::Scalar, EInterpolation::Linear, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.m_times.size()) + " keys, " + std::to_string(c.m_values.size()) + " values");
        // A fresh writer for each case, so nothing a refused call may do carries over to the next.
        CGltfWriter k;
        if (c.m_isEven) {
            EXPECT_NO_THROW(k.addKeys(c.m_times, c.m_values, c.m_type, c.m_interp));
        } else {
            EXPECT_THROW(k.addKeys(c.m_times, c.m_values, c.m_type, c.m_interp), std::invalid_argument);
        }
    }
}

TEST(GltfWriter, QuantizedMorphTargetsNeedTheExtension)
{
    CGltfWriter w;
    TPrimitive p;
    p.m_attributes["POSITION"] = w.addFloats({0, 0, 0, 1, 0, 0, 0, 1, 0}, EType::Vec3);
    // The base positions are plain floats and the target alone is packed, so the extension is
    // found only if the writer looks at the targets as well.
    p.m_targets = {{{"POSITION", w.addQuantized({0, 0, 0.5f, 0, 0, 0, 0, 0, -0.5f}, EType::Vec3, EComp::I16, true)}}};
    w.addMesh("Packed", {p});
    const tinygltf::Model m = load(votest::writeGltfTestFile("gltf_writer_packed_target.glb", w.toGlb()));
    EXPECT_EQ(m.extensionsRequired, vector<string>{"KHR_mesh_quantization"});
    ASSERT_EQ(m.meshes.size(), 1u);
    ASSERT_EQ(m.meshes[0].primitives.at(0).targets.size(), 1u);
    EXPECT_EQ(m.accessors.at((size_t)m.meshes[0].primitives[0].targets[0].at("POSITION")).componentType,
              TINYGLTF_COMPONENT_TYPE_SHORT);
}

TEST(GltfWriter, ImagesAsFileDataUriAndBufferView)
{
    vector<uint8_t> rgba;
    const vector<uint8_t> png = pngBytes(rgba); // also written as gltf_writer_pic.png
    CGltfWriter w;
    // The name is relative and is looked up in the folder of the file that names it, so the
    // picture must lie in the same output folder.
    const int fromFile = w.addImageUri("gltf_writer_pic.png");
    const int fromData = w.addImageDataUri(png, "image/png");
    const int fromView = w.addImageView(png, "image/png");
    // Written before the loop because the .gltf refers to it by this name.
    votest::writeGltfTestFile("gltf_writer_images.bin", w.binBytes());
    for (const string& sPath : {votest::writeGltfTestFile("gltf_writer_images.glb", w.toGlb()),
                                votest::writeGltfTestFile("gltf_writer_images.gltf",
                                                          w.toGltf(EBufferMode::File, "gltf_writer_images.bin"))}) {
        SCOPED_TRACE(sPath);
        tinygltf::TinyGLTF loader; // decodes the pictures
        tinygltf::Model m;
        string sErr, sWarn;
        // The last letter tells the two forms apart: b for .glb, f for .gltf.
        const bool isGlb = sPath.back() == 'b';
        ASSERT_TRUE(isGlb ? loader.LoadBinaryFromFile(&m, &sErr, &sWarn, sPath)
                          : loader.LoadASCIIFromFile(&m, &sErr, &sWarn, sPath))
            << sErr;
        ASSERT_EQ(m.images.size(), 3u);
        EXPECT_EQ(m.images[(size_t)fromFile].uri, "gltf_writer_pic.png");
        EXPECT_EQ(m.images[(size_t)fromView].mimeType, "image/png");
        // Checked first, because the next line uses it as an index.
        ASSERT_GE(m.images[(size_t)fromView].bufferView, 0);
        // The view measures the PNG exactly, without any padding that follows it in the buffer.
        EXPECT_EQ(m.bufferViews[(size_t)m.images[(size_t)fromView].bufferView].byteLength, png.size());
        for (const int i : {fromFile, fromData, fromView}) {
            const tinygltf::Image& img = m.images[(size_t)i];
            EXPECT_EQ(img.width, 3) << i;
            EXPECT_EQ(img.height, 2) << i;
            EXPECT_EQ(img.component, 4) << i;
            // All three ways of storing the picture must decode to the pixels pngBytes drew, alpha
            // included.
            EXPECT_EQ(img.image, rgba) << i;
        }
    }
}

TEST(GltfWriter, NumbersAndNamesRoundTrip)
{
    // Values where printing floats tends to go wrong: a negative zero, the smallest denormal and
    // normal numbers, the largest float, and 16777216, beyond which not every integer is a float.
    const float edge[16] = {0.1f,  1.0f / 3,       -0.0f,      1e-45f, 1.17549435e-38f, 3.40282347e38f,
                            -3e38f, 16777216.0f,    123456.79f, 2.5e-10f, 1e10f,         -7.0f,
                            0.3f,  0.7f,            1e-3f,      6.02214076e23f};
    // Holds characters that JSON must escape, control characters, and UTF-8 sequences of two and
    // three bytes. The space after \x1f is needed: a hex escape takes every hex digit that
    // follows, and would swallow the e.
    const string sName = "q\"b\\s/n\nt\tc\x01\x1f e\xc3\xa9 \xe2\x9c\x93 end";
    CGltfWriter w;
    TNode n;
    n.m_sName = sName;
    n.m_hasMatrix = true;
    std::copy(edge, edge + 16, n.m_matrix.begin());
    w.addNode(n);
    // Set as a double and compared as one below, so the document must keep more digits here than a
    // float needs.
    w.json()["nodes"].at(0)["extras"]["third"] = 1.0 / 3;
    w.json()["nodes"].at(0)["extras"]["big"] = 2147483647;

    const tinygltf::Model m = load(votest::writeGltfTestFile("gltf_writer_numbers.gltf", w.toGltf(EBufferMode::DataUri)));
    ASSERT_EQ(m.nodes.size(), 1u);
    EXPECT_EQ(m.nodes[0].name, sName);
    ASSERT_EQ(m.nodes[0].matrix.size(), 16u);
    for (size_t i = 0; i < 16; i++) {
        const float f = (float)m.nodes[0].matrix[i];
        // Compares bits, because == would take -0 and 0 for equal.
        EXPECT_EQ(std::memcmp(&f, &edge[i], sizeof f), 0) << i << ": " << m.nodes[0].matrix[i];
    }
    EXPECT_EQ(m.nodes[0].extras.Get("third").GetNumberAsDouble(), 1.0 / 3);
    EXPECT_EQ(m.nodes[0].extras.Get("big").GetNumberAsInt(), 2147483647);

    EXPECT_EQ(jsonFloat(0.1f), "0.1");
    EXPECT_EQ(jsonFloat(-2.0f), "-2");
    // JSON has no way to write infinity, so the number becomes null and the document stays
    // readable.
    EXPECT_EQ(jsonFloat(std::numeric_limits<float>::infinity()), "null");
    // A newline has a short escape, while other control characters take the four-digit form.
    EXPECT_EQ(jsonQuote("a\"\n\x01"), "\"a\\\"\\n\\u0001\"");
}

TEST(GltfWriter, EditedDocumentsMakeBadFiles)
{
    // Builds the same valid writer for each case, so the one edit that follows is what decides
    // whether the file loads.
    auto build = [] {
        CGltfWriter w;
        TNode n;
        n.m_mesh = addShapeMesh(w, "Grid", gridShape(1, 1, 2, 2));
        w.setDefaultScene(w.addScene("S", {w.addNode(n)}));
        return w;
    };
    string sErr;
    tinygltf::Model m;
    CGltfWriter good = build();
    // Shows that an edit through json() reaches the file and does no harm by itself; without it
    // the failures below would prove little.
    good.json()["scenes"].at(0)["name"] = "Edited";
    ASSERT_TRUE(votest::loadTinyGltf(votest::writeGltfTestFile("gltf_writer_edit_good.glb", good.toGlb()), m, sErr))
        << sErr;
    EXPECT_EQ(m.scenes.at(0).name, "Edited");

    CGltfWriter wrongType = build();
    // The JSON stays well formed here: the count is a string where a number belongs, which the
    // loader must refuse.
    wrongType.json()["accessors"].at(0)["count"] = "three";
    EXPECT_FALSE(
        votest::loadTinyGltf(votest::writeGltfTestFile("gltf_writer_edit_type.glb", wrongType.toGlb()), m, sErr));

    CGltfWriter broken = build();
    // Raw text goes into the document as it is, so the array that never closes breaks the syntax
    // of the whole file.
    broken.json()["nodes"] = CJson::raw("[{\"mesh\": 0},");
    EXPECT_FALSE(votest::loadTinyGltf(
        votest::writeGltfTestFile("gltf_writer_edit_syntax.gltf", broken.toGltf(EBufferMode::DataUri)), m, sErr));
}

TEST(GltfWriter, SampleSceneFormsAgree)
{
    // res/samples/gltf/ (vo-gen-assets): the GLB and the .gltf with its .bin
    // and PNG hold the same scene: a cube of 12 triangles and a ball of
    // 2 x 24 x 11, under one turned parent.
    const char* p = std::getenv("VOENG_RES_DIR");
    // Stops before a null pointer is made into a string. The folder is joined without a separator,
    // so the value must end in one.
    ASSERT_NE(p, nullptr);
    const string sDir = string(p) + "samples/gltf/";
    const votest::TWorldScene glb = votest::tinyGltfWorld(sDir + "scene.glb");
    const votest::TWorldScene text = votest::tinyGltfWorld(sDir + "scene.gltf");
    ASSERT_TRUE(glb.m_isOK) << glb.m_sErr;
    ASSERT_TRUE(text.m_isOK) << text.m_sErr;
    ASSERT_EQ(glb.m_prims.size(), 2u);
    // Corners are listed per triangle without sharing: 12 x 3 = 36 for the cube and 528 x 3 = 1584
    // for the ball.
    EXPECT_EQ(glb.m_prims[0].m_corners.size(), 12u * 3);
    EXPECT_EQ(glb.m_prims[1].m_corners.size(), 528u * 3);
    // Exact equality and no tolerance: both forms go through the same reader and the same
    // arithmetic, so equal data must give equal corners.
    EXPECT_EQ(glb.allCorners(), text.allCorners());
    // Loaded again with tinygltf itself to reach the decoded picture and the material, which the
    // corner lists do not hold.
    for (const string sFile : {"scene.glb", "scene.gltf"}) {
        tinygltf::TinyGLTF loader;
        tinygltf::Model m;
        string sErr, sWarn;
        const string sPath = sDir + sFile;
        ASSERT_TRUE(sFile == "scene.glb" ? loader.LoadBinaryFromFile(&m, &sErr, &sWarn, sPath)
                                         : loader.LoadASCIIFromFile(&m, &sErr, &sWarn, sPath))
            << sErr;
        ASSERT_EQ(m.images.size(), 1u);
        EXPECT_EQ(m.images[0].width, 32);
        EXPECT_EQ(m.materials.at(0).pbrMetallicRoughness.baseColorTexture.index, 0);
    }
}
