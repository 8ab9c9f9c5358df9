// glTF JSON: the document as a whole, buffers, views, accessors, meshes.
#include "VoGltfParse.h"

#include <cfloat>

namespace Vo3d {
namespace gltf {

namespace {

// Reads the JSON tree of a glTF document into the records of a TDoc. parseDoc sizes every array
// first, then runs the pieces one after another, each filling its slots and returning false at the
// first fault. Sizes alone settle whether a reference exists, but some checks read the contents of
// earlier records: morph targets look at accessors, nodes at meshes, and animations at accessors,
// nodes and meshes, so the order of the calls matters.
const char* const K_supported[] = {"KHR_mesh_quantization", "KHR_texture_transform", "KHR_materials_unlit",
                                   "KHR_materials_emissive_strength", "KHR_lights_punctual"};

// Item counts first, so that every reference can be checked as it is read.
void sizeArrays(const CJson& root, TDoc& doc)
{
    // A reference may point forward, such as a node naming a child later in the list, so the final
    // sizes must stand before any item is read. The arrays are not resized afterwards, which keeps
    // references to their elements valid during parsing.
    doc.m_buffers.resize(root.itemNum("buffers"));
    doc.m_views.resize(root.itemNum("bufferViews"));
    doc.m_accessors.resize(root.itemNum("accessors"));
    doc.m_meshes.resize(root.itemNum("meshes"));
    doc.m_materials.resize(root.itemNum("materials"));
    doc.m_textures.resize(root.itemNum("textures"));
    doc.m_samplers.resize(root.itemNum("samplers"));
    doc.m_images.resize(root.itemNum("images"));
    doc.m_nodes.resize(root.itemNum("nodes"));
    doc.m_scenes.resize(root.itemNum("scenes"));
    doc.m_cameras.resize(root.itemNum("cameras"));
    doc.m_skins.resize(root.itemNum("skins"));
    doc.m_anims.resize(root.itemNum("animations"));
    size_t nLight = 0;
    // The lights sit inside an extension object rather than at the root; without it the count
    // stays 0 and any light reference is out of range.
    root.withExtension("KHR_lights_punctual", [&](const CJson& ext) {
        nLight = ext.itemNum("lights");
        return true;
    });
    doc.m_lights.resize(nLight);
}

bool parseExtensionsRequired(const CJson& root)
{
    std::vector<string> req;
    if (!root.getStrList("extensionsRequired", req))
        return false;
    // One unknown name is enough to refuse the document, and the fault path carries its index in
    // the list.
    for (size_t i = 0; i < req.size(); i++)
        if (!isExtensionSupported(req[i]))
            return root.fault().fail(pathAt("extensionsRequired", i), "extension '" + req[i] + "' is not supported");
    return true;
}

// Accessor "type" strings and their component counts.
bool typeComps(const string& s, uint32_t& n, bool& isMatrix)
{
    // VEC4 and MAT2 both have 4 components, so the count alone can't tell them apart and isMatrix
    // is returned with it.
    static const struct {
        const char* s;
        uint32_t n;
        bool isMatrix;
    } k_types[] = {{"SCALAR", 1, false}, {"VEC2", 2, false}, {"VEC3", 3, false}, {"VEC4", 4, false},
                   {"MAT2", 4, true},    {"MAT3", 9, true},  {"MAT4", 16, true}};
    for (const auto& t : k_types)
        if (s == t.s) {
            n = t.n;
            isMatrix = t.isMatrix;
            return true;
        }
    return false;
}

// Takes the full 64-bit number as read. Testing before the cast to 32 bits keeps a huge value from
// wrapping round to a valid code.
bool isCompType(uint64_t c) { return c == K_i8 || c == K_u8 || c == K_i16 || c == K_u16 || c == K_u32 || c == K_f32; }

// Half the 64-bit range, so that adding two accepted values, such as an offset and a length, can't
// wrap: twice this limit is still below UINT64_MAX.
constexpr uint64_t K_maxU64 = UINT64_MAX >> 1;

bool parseSparse(const CJson& s, const TDoc& doc, TAccessor& acc)
{
    TSparse& sp = acc.m_sparse;
    acc.m_hasSparse = true;
    // The upper limit is the accessor's own count, which parseAccessor must have read by now: an
    // accessor of 10 elements can replace 1 to 10 of them.
    if (!s.getUInt("count", sp.m_count, 1, acc.m_count, CJson::Required))
        return false;
    const size_t nView = doc.m_views.size();
    return s.withObject(
               "indices",
               [&](const CJson& idx) {
                   uint64_t comp = 0;
                   if (!idx.getIdx("bufferView", sp.m_idxView, nView, CJson::Required) ||
                       !idx.getUInt("byteOffset", sp.m_idxOffset, 0, K_maxU64) ||
                       !idx.getUInt("componentType", comp, 0, K_maxU64, CJson::Required))
                       return false;
                   // Indices must be unsigned integers, so the signed and float types that
                   // isCompType accepts for accessors are refused here.
                   if (comp != K_u8 && comp != K_u16 && comp != K_u32)
                       return idx.failAt("componentType", "expected 5121, 5123 or 5125");
                   sp.m_idxComp = (uint32_t)comp;
                   return true;
               },
               CJson::Required) &&
           s.withObject(
               "values",
               [&](const CJson& val) {
                   return val.getIdx("bufferView", sp.m_valView, nView, CJson::Required) &&
                          val.getUInt("byteOffset", sp.m_valOffset, 0, K_maxU64);
               },
               CJson::Required);
}

bool parseAccessor(const CJson& a, const TDoc& doc, TAccessor& acc)
{
    uint64_t comp = 0;
    string sType;
    // The members are read in one chain that ends at the first fault. Only componentType, count
    // and type are required; an accessor without a bufferView keeps K_none.
    if (!a.needObject() || !a.getIdx("bufferView", acc.m_bufferView, doc.m_views.size()) ||
        !a.getUInt("byteOffset", acc.m_byteOffset, 0, K_maxU64) ||
        !a.getUInt("componentType", comp, 0, K_maxU64, CJson::Required) ||
        !a.getBool("normalized", acc.m_isNormalized) || !a.getUInt("count", acc.m_count, 1, K_maxU64, CJson::Required) ||
        !a.getStr("type", sType, CJson::Required))
        return false;
    if (!isCompType(comp))
        return a.failAt("componentType", "unknown component type " + std::to_string(comp));
    acc.m_comp = (uint32_t)comp;
    if (!typeComps(sType, acc.m_nComp, acc.m_isMatrix))
        return a.failAt("type", "unknown accessor type '" + sType + "'");
    // Runs after the component type is known to be valid; floats and 32-bit integers can't carry
    // the flag.
    if (acc.m_isNormalized && (comp == K_f32 || comp == K_u32))
        return a.failAt("normalized", "only 8- and 16-bit components may be normalized");
    // Without a view there are no bytes for the offset to count from. An explicit offset of 0
    // passes, as it equals the default.
    if (acc.m_bufferView == K_none && acc.m_byteOffset != 0)
        return a.failAt("byteOffset", "an offset without a buffer view");
    // Comes last because parseSparse limits its count by acc.m_count.
    return a.withObject("sparse", [&](const CJson& s) { return parseSparse(s, doc, acc); });
}

// Keeps every attribute in document order, whether or not the engine knows its name; only the
// accessor number is checked. Later code finds one by name through attrib().
bool parseAttributes(const CJson& attrs, const TDoc& doc, TPrimitive& prim)
{
    // Each value as it comes (looking it up by name would be quadratic).
    return attrs.forMembers([&](const string& sName, const CJson& v) {
        TAttribute at;
        at.m_sName = sName;
        if (!v.asIdx(at.m_accessor, doc.m_accessors.size()))
            return false;
        prim.m_attribs.push_back(std::move(at));
        return true;
    });
}

// The displacements the engine applies (positions and normals); other
// attributes of a target are not read.
bool parseMorphTarget(const CJson& t, const TDoc& doc, TMorphTarget& target)
{
    if (!t.needObject() || !t.getIdx("POSITION", target.m_pos, doc.m_accessors.size()) ||
        !t.getIdx("NORMAL", target.m_norm, doc.m_accessors.size()))
        return false;
    // Copies the accessor numbers, so it has to be built after both were read. A displacement the
    // target leaves out stays K_none and skips the type check.
    const std::pair<const char*, size_t> attrs[2] = {{"POSITION", target.m_pos}, {"NORMAL", target.m_norm}};
    for (const auto& at : attrs) {
        const size_t a = at.second;
        if (a != K_none && (doc.m_accessors[a].m_nComp != 3 || doc.m_accessors[a].m_isMatrix))
            return t.failAt(at.first, "a morph target's displacements are VEC3");
    }
    return true;
}

// Every primitive has as many morph targets as the first, and default
// weights name each of them.
bool checkMorphTargets(const CJson& m, const TMesh& mesh)
{
    for (size_t p = 0; p < mesh.m_prims.size(); p++)
        if (mesh.m_prims[p].m_targets.size() != mesh.targetNum())
            return m.fail("primitives[" + std::to_string(p) + "] has " +
                          std::to_string(mesh.m_prims[p].m_targets.size()) + " morph targets, primitives[0] " +
                          std::to_string(mesh.targetNum()));
    // Weights may be left out whatever the number of targets, but once present they must match it:
    // 3 weights for 2 targets are refused.
    if (m.has("weights") && mesh.m_weights.size() != mesh.targetNum())
        return m.failAt("weights", std::to_string(mesh.m_weights.size()) + " weights for " +
                                       std::to_string(mesh.targetNum()) + " morph targets");
    return true;
}

bool parsePrimitive(const CJson& p, const TDoc& doc, TPrimitive& prim)
{
    // The mode used when the member is absent; a present one must lie within 0 to 6, so the cast
    // to 32 bits loses nothing.
    uint64_t mode = K_triangles;
    if (!p.needObject() || !p.getIdx("indices", prim.m_indices, doc.m_accessors.size()) ||
        !p.getIdx("material", prim.m_material, doc.m_materials.size()) || !p.getUInt("mode", mode, 0, 6))
        return false;
    prim.m_mode = (uint32_t)mode;
    if (!p.withObject("attributes", [&](const CJson& attrs) { return parseAttributes(attrs, doc, prim); },
                      CJson::Required) ||
        !p.forItems("targets", [&](const CJson& t, size_t) {
            // The record is appended first and filled in place. On a fault it stays behind half
            // read, which is harmless only because the whole document is then refused.
            prim.m_targets.emplace_back();
            return parseMorphTarget(t, doc, prim.m_targets.back());
        }))
        return false;
    // Needs the attributes read above. Only the three triangle modes insist on positions; a
    // primitive of another mode passes without them.
    if (prim.attrib("POSITION") == K_none && (prim.m_mode == K_triangles || prim.m_mode == K_triStrip ||
                                              prim.m_mode == K_triFan))
        return p.failAt("attributes", "no POSITION attribute");
    return true;
}

} // namespace

// An exact, case-sensitive comparison with the names in K_supported.
bool isExtensionSupported(const string& sName)
{
    for (const char* s : K_supported)
        if (sName == s)
            return true;
    return false;
}

bool parseAsset(const CJson& root)
{
    return root.withObject(
        "asset",
        [](const CJson& a) {
            string sVer, sMin;
            if (!a.getStr("version", sVer, CJson::Required) || !a.getStr("minVersion", sMin))
                return false;
            // Any 2.x passes: "2.0" and "2.1" do, while "2" is too short and "20.0" has no dot in
            // second place.
            if (sVer.size() < 2 || sVer[0] != '2' || sVer[1] != '.')
                return a.failAt("version", "glTF version '" + sVer + "' is not 2.x");
            // A 2.1 file is read as long as it doesn't demand more than 2.0 through minVersion.
            if (!sMin.empty() && sMin != "2.0")
                return a.failAt("minVersion", "needs glTF " + sMin);
            return true;
        },
        CJson::Required);
}

bool parseBuffers(const CJson& root, TDoc& doc)
{
    return root.forItems("buffers",
                         [&](const CJson& b, size_t i) {
                             TBuffer& buf = doc.m_buffers[i];
                             // Kept apart from the string, so that an empty uri can be told from a
                             // missing one.
                             buf.m_hasUri = b.has("uri");
                             return b.needObject() && b.getStr("uri", buf.m_sUri) &&
                                    b.getUInt("byteLength", buf.m_byteLength, 1, K_maxU64, CJson::Required);
                         }) &&
           root.forItems("bufferViews", [&](const CJson& v, size_t i) {
               TBufferView& view = doc.m_views[i];
               // 0 stands for no stride given. The range 4 to 252 applies to a present value, and
               // 0 also passes the multiple-of-4 test below.
               uint64_t stride = 0;
               if (!v.needObject() || !v.getIdx("buffer", view.m_buffer, doc.m_buffers.size(), CJson::Required) ||
                   !v.getUInt("byteOffset", view.m_byteOffset, 0, K_maxU64) ||
                   !v.getUInt("byteLength", view.m_byteLength, 1, K_maxU64, CJson::Required) ||
                   !v.getUInt("byteStride", stride, 4, 252))
                   return false;
               if (stride % 4 != 0)
                   return v.failAt("byteStride", "not a multiple of 4");
               view.m_byteStride = (uint32_t)stride;
               return true;
           });
}

// doc is handed on as const for the array sizes while one of its own elements is being filled;
// this works because no array changes size meanwhile.
bool parseAccessors(const CJson& root, TDoc& doc)
{
    return root.forItems("accessors",
                         [&](const CJson& a, size_t i) { return parseAccessor(a, doc, doc.m_accessors[i]); });
}

bool parseMeshes(const CJson& root, TDoc& doc)
{
    return root.forItems("meshes", [&](const CJson& m, size_t i) {
        TMesh& mesh = doc.m_meshes[i];
        // The limits of plus and minus FLT_MAX accept any finite float, so weights may be negative
        // or above 1.
        if (!m.needObject() || !m.getStr("name", mesh.m_sName) ||
            !m.getNumList("weights", mesh.m_weights, -FLT_MAX, FLT_MAX))
            return false;
        return m.forItems(
                   "primitives",
                   [&](const CJson& p, size_t) {
                       // The reference from back() holds only until the next primitive is
                       // appended, so it is used for this one call and not kept. The target counts
                       // are compared once all primitives are in.
                       mesh.m_prims.emplace_back();
                       return parsePrimitive(p, doc, mesh.m_prims.back());
                   },
                   CJson::Required) &&
               checkMorphTargets(m, mesh);
    });
}

bool parseDoc(const CJson& root, TDoc& doc)
{
    sizeArrays(root, doc);
    // The version and the required extensions come first, so an unreadable file is refused for
    // that reason and not for some detail further in. Success says nothing about cycles or depth
    // among the nodes; checkNodeGraph tests those separately.
    if (!parseAsset(root) || !parseExtensionsRequired(root) || !parseBuffers(root, doc) ||
        !parseAccessors(root, doc) || !parseMeshes(root, doc) || !parseMaterials(root, doc) ||
        !parseTextures(root, doc) || !parseLightsCameras(root, doc) || !parseNodes(root, doc) ||
        !parseScenes(root, doc) || !parseSkins(root, doc) || !parseAnimations(root, doc))
        return false;
    // Without a "scene" member m_scene stays K_none, and sceneRoots falls back to scene 0.
    return root.getIdx("scene", doc.m_scene, doc.m_scenes.size());
}

} // namespace gltf
} // namespace Vo3d
