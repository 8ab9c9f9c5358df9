// Whole glTF files through VoGltf::read: a good file in each container
// form reads with no error; every kind of bad file is refused with one
// error line naming the JSON path of its fault, and nothing is kept.
#include "GltfAnimFiles.h"
#include "GltfTestFiles.h"
#include "LogCapture.h"
#include "VoGltfWriter.h"
#include "VoMeshShapes.h"

#include <Vo3d.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace voasset;
using std::string;
using std::vector;

namespace {

// A textured cube under a parent node: buffers, views, accessors, a
// material with a texture, a sampler and an image in a buffer view.
CGltfWriter goodFile()
{
    // The order of the add calls below fixes the JSON indices that the tests edit and expect in
    // paths, so a call moved or added here can send an edit to the wrong object.
    CGltfWriter w;
    const vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}; // not a picture: only read as bytes
    TMaterial m;
    m.m_baseColorTex.m_texture = w.addTexture(w.addSampler(), w.addImageView(png, "image/png"));
    const int mesh = addShapeMesh(w, "cube", cubeShape(0.5f), w.addMaterial(m));
    TNode child;
    child.m_sName = "child";
    child.m_mesh = mesh;
    TNode parent;
    parent.m_sName = "parent";
    // The child is added before its parent, so the child is node 0 and the parent node 1; the
    // "cycle" and "two_parents" edits count on these numbers.
    parent.m_children = {w.addNode(child)};
    w.setDefaultScene(w.addScene("s", {w.addNode(parent)}));
    return w;
}

size_t errorLines(const votest::LogCapture& log)
{
    size_t n = 0;
    // rfind with start 0 can match only at the very beginning, so a line that merely quotes the
    // prefix further on is not counted.
    for (const string& s : log.lines())
        n += s.rfind("ctl:ERROR:", 0) == 0 ? 1u : 0u;
    return n;
}

// Reads sFile; expects a refusal whose one error line names sPath and sWhy.
void expectRefused(const string& sFile, const string& sPath, const string& sWhy)
{
    SCOPED_TRACE(sFile + " -> " + sPath);
    // The capture has to exist before read() runs, since the checks below look only at the lines
    // it holds.
    votest::LogCapture log;
    Vo3d::VoGltf g;
    EXPECT_FALSE(g.read(sFile));
    // A failed ASSERT leaves this helper alone, not the calling test, so the remaining cases of a
    // loop still run.
    ASSERT_EQ(errorLines(log), 1u) << log.text();
    // The path ends the expected text and nothing closes it: "nodes[" accepts a fault at whichever
    // node the reader reports.
    const string sLine = "VoGltf::read() failed [" + sFile + "]: " + sPath;
    EXPECT_TRUE(log.has(sLine)) << log.text();
    EXPECT_TRUE(log.has(sWhy)) << log.text();
    // build() is tried even though read() failed: it must refuse too, and must not leave a
    // half-made root behind.
    EXPECT_FALSE(g.build());
    EXPECT_EQ(g.getRoot(), nullptr);
}

// The caller gives the extension in sName. The buffers travel inside the JSON as data URIs, so the
// file needs no .bin beside it.
string writeGltf(const string& sName, const CGltfWriter& w)
{
    return votest::writeGltfTestFile("gltf_files_" + sName, w.toGltf(EBufferMode::DataUri));
}

// The file after an edit of its JSON.
string edited(const string& sName, const std::function<void(CJson&)>& edit)
{
    // A fresh document for each call keeps one case's edit from leaking into the next.
    CGltfWriter w = goodFile();
    // Only the JSON changes; the buffer bytes stay as the writer packed them, so an edited count,
    // offset or stride no longer agrees with the data.
    edit(w.json());
    return writeGltf(sName + ".gltf", w);
}

// Overwrites four bytes in the machine's own order, which equals GLB's order on a little-endian
// host. The caller keeps at + 4 within b; memcpy makes alignment irrelevant.
void put32(vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }

} // namespace

TEST(GltfFiles, GoodFilesReadInEveryForm)
{
    const CGltfWriter w = goodFile();
    // The .gltf in File mode below refers to this .bin by its bare name, so it must be on disk
    // before that file is read.
    votest::writeGltfTestFile("gltf_files_good.bin", w.binBytes());
    const string files[] = {votest::writeGltfTestFile("gltf_files_good.glb", w.toGlb()),
                            votest::writeGltfTestFile("gltf_files_good.gltf", w.toGltf(EBufferMode::File, "gltf_files_good.bin")),
                            writeGltf("good_b64.gltf", w),
                            // The content decides, not the name.
                            votest::writeGltfTestFile("gltf_files_glb_named.gltf", w.toGlb())};
    for (const string& f : files) {
        SCOPED_TRACE(f);
        votest::LogCapture log;
        Vo3d::VoGltf g;
        EXPECT_TRUE(g.read(f));
        Vo3d::TVec3 vMin, vMax;
        ASSERT_TRUE(g.getBounds(vMin, vMax));
        // The cube reaches 0.5 to each side and neither node sets a transform, so the scene's
        // bounds are the mesh's own.
        EXPECT_EQ(vMin, Vo3d::TVec3(-0.5f));
        EXPECT_EQ(vMax, Vo3d::TVec3(0.5f));
        // The image bytes are no picture: logged by the image reader, not a refusal.
        EXPECT_EQ(errorLines(log), 1u) << log.text();
        // Ties the one counted error to the picture; the count alone would also accept some other
        // error.
        EXPECT_TRUE(log.has("Load VoImg Failed")) << log.text();
    }
}

TEST(GltfFiles, BadContainersAndReferencesAreRefused)
{
    const CGltfWriter w = goodFile();
    const vector<uint8_t> glb = w.toGlb();
    vector<uint8_t> longChunk = glb;
    // Byte 12 holds the first chunk's length, just after the 12-byte header. The chunk's data
    // starts at byte 20, so a length equal to the file size runs 20 bytes past the end.
    put32(longChunk, 12, (uint32_t)glb.size()); // JSON chunk longer than the file
    vector<uint8_t> longFile = glb;
    // Byte 8 holds the total length; adding 4 keeps it a multiple of four, so only its reach is
    // wrong.
    put32(longFile, 8, (uint32_t)glb.size() + 4); // header length past the end
    vector<uint8_t> shortBin(glb.begin(), glb.end() - 16);
    // The header is made to agree with the cut file. What remains wrong is the last chunk's own
    // length, now 16 bytes too long, and not the total that longFile covers.
    put32(shortBin, 8, (uint32_t)shortBin.size());

    expectRefused(votest::writeGltfTestFile("gltf_files_long_chunk.glb", longChunk), "", "GLB: ");
    expectRefused(votest::writeGltfTestFile("gltf_files_long_file.glb", longFile), "", "GLB: ");
    expectRefused(votest::writeGltfTestFile("gltf_files_short_bin.glb", shortBin), "", "GLB: ");
    expectRefused(votest::writeGltfTestFile("gltf_files_empty.gltf", string()), "", "JSON: ");
    // Nothing is written under this name first, so opening it is what fails.
    expectRefused(votest::gltfOutPath("gltf_files_no_such_file.glb"), "", "cannot open the file");

    // The URIs go into the JSON as they stand. "%2e%2e" is ".." once percent-decoded, so it has to
    // be refused just like the plain "../" case.
    const struct {
        string sName, sUri, sPath;
    } uris[] = {{"missing", "gltf_files_missing.bin", "buffers[0].uri"},
                {"parent", "../gltf_files_good.bin", "buffers[0].uri"},
                {"absolute", "/etc/passwd", "buffers[0].uri"},
                {"scheme", "file:///etc/passwd", "buffers[0].uri"},
                {"escaped", "%2e%2e/gltf_files_good.bin", "buffers[0].uri"}};
    for (const auto& u : uris)
        expectRefused(votest::writeGltfTestFile("gltf_files_uri_" + u.sName + ".gltf", w.toGltf(EBufferMode::File, u.sUri)),
                      u.sPath, "");
    // bufferView is removed because a glTF image has either a view or a uri; with both present the
    // refusal could be about that instead of the path.
    expectRefused(edited("img_parent", [](CJson& j) {
                      j["images"].at(0).erase("bufferView");
                      j["images"].at(0)["uri"] = "../../picture.png";
                  }),
                  "images[0].uri", "");
    // File mode writes whatever string it is given as the uri, so it can carry a data URI too. "@"
    // is not in the base64 alphabet.
    expectRefused(votest::writeGltfTestFile("gltf_files_bad_base64.gltf",
                                            w.toGltf(EBufferMode::File, "data:application/octet-stream;base64,@@@@")),
                  "buffers[0].uri", "");
}

TEST(GltfFiles, BadDocumentsAreRefusedWithTheirPath)
{
    const struct {
        string sName, sPath, sWhy;
        // The edits address objects by goodFile's indices. CJson::raw puts text in unchanged,
        // which "huge_number" needs: 1e999 is beyond the range of a double, so no C++ number could
        // carry it.
        std::function<void(CJson&)> edit;
    } cases[] = {
        {"draco", "extensionsRequired[0]", "'KHR_draco_mesh_compression' is not supported",
         [](CJson& j) { j["extensionsRequired"] = CJson::array(); j["extensionsRequired"].push("KHR_draco_mesh_compression"); }},
        {"cycle", "nodes[", "is its own ancestor",
         [](CJson& j) {
             // Node 1 already lists node 0 as its child; giving node 0 the child 1 closes the loop
             // 0, 1, 0.
             j["nodes"].at(0)["children"] = CJson::array();
             j["nodes"].at(0)["children"].push(1);
         }},
        {"two_parents", "nodes[", "already has parent",
         [](CJson& j) { j["nodes"].push(CJson::raw(R"({"children":[0]})")); }},
        {"count_type", "accessors[0].count", "expected an integer", [](CJson& j) { j["accessors"].at(0)["count"] = "24"; }},
        {"count_big", "accessors[3]", "", [](CJson& j) { j["accessors"].at(3)["count"] = 1000000; }},
        {"counts_differ", "meshes[0].primitives[0].attributes.NORMAL", "differs",
         [](CJson& j) { j["accessors"].at(0)["count"] = 20; }},
        {"offset_big", "accessors[0]", "", [](CJson& j) { j["accessors"].at(0)["byteOffset"] = 4000000000.0; }},
        {"view_past_buffer", "bufferViews[0]", "", [](CJson& j) { j["bufferViews"].at(0)["byteOffset"] = 1u << 30; }},
        {"stride_small", "accessors[0]", "",
         [](CJson& j) { j["bufferViews"].at((size_t)j["accessors"].at(0)["bufferView"].number())["byteStride"] = 8; }},
        {"index_range", "meshes[0].primitives[0].indices", "out of range",
         [](CJson& j) { j["meshes"].at(0)["primitives"].at(0)["indices"] = 99; }},
        {"huge_number", "", "JSON: ", [](CJson& j) { j["nodes"].at(0)["translation"] = CJson::raw("[1e999,0,0]"); }},
        {"material_type", "materials[0].pbrMetallicRoughness", "expected an object",
         [](CJson& j) { j["materials"].at(0)["pbrMetallicRoughness"] = 3; }},
    };
    // sName becomes part of the file name, so a repeated name would overwrite an earlier case's
    // file.
    for (const auto& c : cases)
        expectRefused(edited(c.sName, c.edit), c.sPath, c.sWhy);
}

TEST(GltfFiles, IndicesAndValuesInTheBuffersAreChecked)
{
    // Index data pointing past the vertices, and a position that is no number.
    CGltfWriter w;
    TPrimitive p;
    // Nine floats make three vertices, so the valid indices are 0 to 2.
    p.m_attributes["POSITION"] = w.addFloats({0, 0, 0, 1, 0, 0, 0, 1, 0}, EType::Vec3);
    // 7 fits its 8-bit type but names no vertex, which only shows once the buffer is read. The
    // positions are accessor 0 and these indices accessor 1, hence the expected path.
    p.m_indices = w.addIndices({0, 1, 7}, EComp::U8);
    w.addScene("s", {w.addNode([&] { TNode n; n.m_mesh = w.addMesh("m", {p}); return n; }())});
    expectRefused(writeGltf("index_past.gltf", w), "accessors[1]", "");

    CGltfWriter w2;
    TPrimitive p2;
    // JSON has no way to write NaN, so it can reach the reader only through buffer bytes.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    TAccessor a;
    // The vector is a temporary, so its pointer holds only until this statement ends. Nine floats
    // of 4 bytes give the 36; the NaN is the x of vertex 1.
    a.m_view = w2.addBufferView(vector<float>{0, 0, 0, nan, 0, 0, 0, 1, 0}.data(), 36);
    a.m_comp = EComp::F32;
    // Three float VEC3s are exactly the 36 bytes of the view, so the sizes agree and only the
    // value is at fault.
    a.m_count = 3;
    a.m_type = EType::Vec3;
    p2.m_attributes["POSITION"] = w2.addAccessor(a);
    w2.addScene("s", {w2.addNode([&] { TNode n; n.m_mesh = w2.addMesh("m", {p2}); return n; }())});
    expectRefused(writeGltf("nan.gltf", w2), "accessors[0]", "non-finite");
}

TEST(GltfFiles, BadAnimationDataIsRefused)
{
    // Edits of the skinned, animated arm (nodes: 0 upper, 1 lower, 2 arm).
    const struct {
        string sName, sPath, sWhy;
        // "anim_twice" appends a copy of channel 0, and the fault is expected at the copy, channel
        // 1, not at the first use.
        std::function<void(CJson&)> edit;
    } cases[] = {
        {"anim_sampler", "animations[0].channels[0].sampler", "out of range",
         [](CJson& j) { j["animations"].at(0)["channels"].at(0)["sampler"] = 5; }},
        {"anim_counts", "animations[0].channels[0].sampler", "2 key times but 3 output values",
         [](CJson& j) { j["accessors"].at((size_t)j["animations"].at(0)["samplers"].at(0)["output"].number())["count"] = 3; }},
        {"anim_node", "animations[0].channels[0].target.node", "out of range",
         [](CJson& j) { j["animations"].at(0)["channels"].at(0)["target"]["node"] = 99; }},
        {"anim_path", "animations[0].channels[0].target.path", "unknown path",
         [](CJson& j) { j["animations"].at(0)["channels"].at(0)["target"]["path"] = "colour"; }},
        {"anim_weights", "animations[0].channels[0].target", "without morph targets",
         [](CJson& j) { j["animations"].at(0)["channels"].at(0)["target"]["path"] = "weights"; }},
        {"anim_interp", "animations[0].samplers[0].interpolation", "unknown interpolation",
         [](CJson& j) { j["animations"].at(0)["samplers"].at(0)["interpolation"] = "SMOOTH"; }},
        {"anim_twice", "animations[0].channels[1].target", "same node and path",
         [](CJson& j) { j["animations"].at(0)["channels"].push(j["animations"].at(0)["channels"].at(0)); }},
        {"joint_missing", "skins[0].joints[1]", "out of range", [](CJson& j) { j["skins"].at(0)["joints"].at(1) = 99; }},
        {"joint_outside", "skins[0].joints[1]", "not in the scene",
         [](CJson& j) {
             // The arm has nodes 0 to 2, so this one becomes node 3, and no scene or parent refers
             // to it.
             j["nodes"].push(CJson::raw("{}"));
             // Joint 3 is therefore a node that exists but stands outside the scene, unlike the 99
             // of "joint_missing".
             j["skins"].at(0)["joints"].at(1) = 3;
         }},
        {"joint_index", "meshes[0].primitives[0].attributes.JOINTS_0", "out of range",
         [](CJson& j) {
             // The skin is cut down to one joint, so only joint index 0 stays valid while the
             // vertices still name index 1.
             j["skins"].at(0)["joints"] = CJson::array();
             // The joint left is node 1, a real node of the scene, so the skin passes and the
             // fault falls on the vertex attribute.
             j["skins"].at(0)["joints"].push(1);
         }},
        {"skin_no_mesh", "nodes[2].skin", "without a mesh", [](CJson& j) { j["nodes"].at(2).erase("mesh"); }},
    };
    for (const auto& c : cases) {
        // Rebuilt for each case, as the edits change the document in place.
        CGltfWriter w = votest::bentArmFile(false);
        c.edit(w.json());
        expectRefused(writeGltf(c.sName + ".gltf", w), c.sPath, c.sWhy);
    }

    // Key times that fall back.
    CGltfWriter w = votest::movingCubeFile(EInterpolation::Linear);
    // addKeys makes a complete sampler, but only its input accessor is taken; sampler 0 keeps its
    // own output and gets times that step back from 1.0 to 0.5.
    w.json()["animations"].at(0)["samplers"].at(0)["input"] =
        w.addKeys({1.0f, 0.5f}, {0, 0, 0, 2, 0, 0}, EType::Vec3).m_input;
    // The path names the sampler's input and not the accessor: falling numbers are a fault only
    // where they serve as key times.
    expectRefused(writeGltf("anim_times.gltf", w), "animations[0].samplers[0].input", "do not rise");
}
