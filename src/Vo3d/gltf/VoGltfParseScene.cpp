// glTF JSON: materials, textures, samplers, images, nodes, scenes, lights
// and cameras.
#include "VoGltfParse.h"

#include <glm/gtc/type_ptr.hpp>

#include <cfloat>

namespace Vo3d {
namespace gltf {

namespace {

// Reads materials, textures with their samplers and images, nodes, scenes, lights and cameras.
// Each parse function walks one JSON array and hands every item, with its slot in the sized
// document, to a helper that overwrites only what the JSON gives, so the records' initial values
// serve as defaults. Most references need just the array sizes; nodes also compare their weights
// with the meshes' morph targets, so the meshes must be read first. As a limit, this constant lets
// any finite float through.
constexpr float K_big = FLT_MAX;

bool parseTexTransform(const CJson& t, TTexRef& ref)
{
    TTexTransform& tr = ref.m_transform;
    uint64_t texCoord = 0;
    // Set by the extension's presence, even if it gives none of the members.
    ref.m_hasTransform = true;
    // Passing the address of x writes the two floats of the vector in one go, relying on its
    // components lying next to each other.
    if (!t.getNums("offset", &tr.m_offset.x, 2, -K_big, K_big) || !t.getNum("rotation", tr.m_rotation, -K_big, K_big) ||
        !t.getNums("scale", &tr.m_scale.x, 2, -K_big, K_big) || !t.getUInt("texCoord", texCoord, 0, 255))
        return false;
    // Stored only when present, so an explicit set 0 differs from no override at all.
    if (t.has("texCoord"))
        tr.m_texCoord = (int)texCoord;
    return true;
}

bool parseTexRef(const CJson& t, const TDoc& doc, TTexRef& ref)
{
    uint64_t texCoord = 0;
    // A reference without a texture index is refused, while the coordinate set falls back to 0.
    if (!t.getIdx("index", ref.m_texture, doc.m_textures.size(), CJson::Required) ||
        !t.getUInt("texCoord", texCoord, 0, 255))
        return false;
    ref.m_texCoord = (uint32_t)texCoord;
    return t.withExtension("KHR_texture_transform", [&](const CJson& tr) { return parseTexTransform(tr, ref); });
}

bool parseAlphaMode(const CJson& m, TMaterialDef& mat)
{
    string s = "OPAQUE";
    if (!m.getStr("alphaMode", s))
        return false;
    if (s == "OPAQUE")
        mat.m_alphaMode = TE_alpha::Opaque;
    else if (s == "MASK")
        mat.m_alphaMode = TE_alpha::Mask;
    else if (s == "BLEND")
        mat.m_alphaMode = TE_alpha::Blend;
    else
        return m.failAt("alphaMode", "unknown alpha mode '" + s + "'");
    // Read in every mode, though alphaOf uses it only for Mask. There is no upper limit of 1: a
    // cutoff of 1.5 is above any base alpha, and the material then gets alpha 0.
    return m.getNum("alphaCutoff", mat.m_alphaCutoff, 0.0f, K_big);
}

bool parseMaterial(const CJson& m, const TDoc& doc, TMaterialDef& mat)
{
    // Emission is limited to 0 to 1 per channel here; brighter values come from the separate
    // strength factor below.
    if (!m.needObject() || !m.getStr("name", mat.m_sName) ||
        !m.getNums("emissiveFactor", &mat.m_emissive.x, 3, 0.0f, 1.0f) || !parseAlphaMode(m, mat) ||
        !m.getBool("doubleSided", mat.m_isDoubleSided))
        return false;
    // When the object is absent, the base colour, metallic and roughness defaults stay.
    const bool isPbrOk = m.withObject("pbrMetallicRoughness", [&](const CJson& p) {
        return p.getNums("baseColorFactor", &mat.m_baseColor.x, 4, 0.0f, 1.0f) &&
               p.getNum("metallicFactor", mat.m_metallic, 0.0f, 1.0f) &&
               p.getNum("roughnessFactor", mat.m_roughness, 0.0f, 1.0f) &&
               p.withObject("baseColorTexture", [&](const CJson& t) { return parseTexRef(t, doc, mat.m_baseTex); });
    });
    if (!isPbrOk)
        return false;
    mat.m_isUnlit = false;
    // Presence alone switches lighting off; nothing inside the extension is read. engineMaterial
    // then shows the base colour as emission and ignores the emissive factor and strength.
    return m.withExtension("KHR_materials_unlit",
                           [&](const CJson&) {
                               mat.m_isUnlit = true;
                               return true;
                           }) &&
           m.withExtension("KHR_materials_emissive_strength", [&](const CJson& e) {
               return e.getNum("emissiveStrength", mat.m_emissiveStrength, 0.0f, K_big);
           });
}

bool parseSampler(const CJson& s, TSampler& smp)
{
    // Both directions repeat unless the sampler says otherwise.
    uint64_t wrap[2] = {K_repeat, K_repeat};
    const char* keys[2] = {"wrapS", "wrapT"};
    if (!s.needObject())
        return false;
    for (int k = 0; k < 2; k++) {
        // The limit is what the 32-bit fields hold, so the casts below are exact, and an unknown
        // mode is reported by its number and not as out of range.
        if (!s.getUInt(keys[k], wrap[k], 0, UINT32_MAX))
            return false;
        if (wrap[k] != K_clamp && wrap[k] != K_mirror && wrap[k] != K_repeat)
            return s.failAt(keys[k], "unknown wrap mode " + std::to_string(wrap[k]));
    }
    smp.m_wrapS = (uint32_t)wrap[0];
    smp.m_wrapT = (uint32_t)wrap[1];
    return true;
}

bool parseImage(const CJson& im, const TDoc& doc, TImage& img)
{
    img.m_hasUri = im.has("uri");
    if (!im.needObject() || !im.getStr("name", img.m_sName) || !im.getStr("uri", img.m_sUri) ||
        !im.getIdx("bufferView", img.m_bufferView, doc.m_views.size()) || !im.getStr("mimeType", img.m_sMimeType))
        return false;
    // Equal sides mean both sources or neither: with a uri and a view it is true == true, with
    // none false == false. Exactly one source passes.
    if (img.m_hasUri == (img.m_bufferView != K_none))
        return im.fail("an image needs either a uri or a bufferView");
    return true;
}

bool parseTRS(const CJson& n, TNode& node)
{
    // The JSON order is x, y, z, w and the default is no rotation. The TQuat constructor below
    // takes w first, hence q[3] in front.
    float q[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // The rotation limits lie slightly beyond 1 to let rounded exports through.
    if (!n.getNums("translation", &node.m_pos.x, 3, -K_big, K_big) || !n.getNums("rotation", q, 4, -1.0001f, 1.0001f) ||
        !n.getNums("scale", &node.m_scale.x, 3, -K_big, K_big))
        return false;
    TQuat quat(q[3], q[0], q[1], q[2]);
    const float len = glm::length(quat);
    // A zero quaternion has no direction to normalize. Others are scaled to unit length: (0, 0,
    // 0.5, 0.5) has length 0.707 and becomes a quarter turn about z. Written with a negation so
    // that NaN fails too.
    if (!(len > 1e-6f))
        return n.failAt("rotation", "not a unit quaternion");
    node.m_quat = quat / len;
    // A node may carry both forms; nodeTRS then uses the matrix. The array below has no initial
    // values, so it may be read only because the member is known to exist.
    if (!n.has("matrix"))
        return true;
    float m[16];
    if (!n.getNums("matrix", m, 16, -K_big, K_big))
        return false;
    node.m_hasMatrix = true;
    // glTF stores matrices column by column, which is the order make_mat4 expects, so no transpose
    // is needed.
    node.m_matrix = glm::make_mat4(m);
    return true;
}

// A skin needs the mesh it moves; morph weights name each morph target.
bool checkSkinWeights(const CJson& n, const TDoc& doc, const TNode& node)
{
    if (node.m_skin != K_none && node.m_mesh == K_none)
        return n.failAt("skin", "a skin on a node without a mesh");
    if (!node.m_hasWeights)
        return true;
    // Without a mesh there are 0 targets, so a non-empty weight list on such a node is refused.
    const size_t nTarget = node.m_mesh != K_none ? doc.m_meshes[node.m_mesh].targetNum() : 0;
    if (node.m_weights.size() != nTarget)
        return n.failAt("weights", std::to_string(node.m_weights.size()) + " weights for " + std::to_string(nTarget) +
                                       " morph targets");
    return true;
}

bool parseNode(const CJson& n, const TDoc& doc, TNode& node)
{
    node.m_hasWeights = n.has("weights");
    // checkSkinWeights stands last because it compares the mesh, skin and weights read before it.
    // Children are checked only for existing; shared parents and cycles are left to
    // checkNodeGraph.
    if (!n.needObject() || !n.getStr("name", node.m_sName) || !parseTRS(n, node) ||
        !n.getIdx("mesh", node.m_mesh, doc.m_meshes.size()) || !n.getIdx("camera", node.m_camera, doc.m_cameras.size()) ||
        !n.getIdx("skin", node.m_skin, doc.m_skins.size()) || !n.getNumList("weights", node.m_weights, -K_big, K_big) ||
        !n.getIdxList("children", node.m_children, doc.m_nodes.size()) || !checkSkinWeights(n, doc, node))
        return false;
    // Once the extension is on a node, its light index is required; without it m_light keeps its
    // default.
    return n.withExtension("KHR_lights_punctual",
                           [&](const CJson& l) { return l.getIdx("light", node.m_light, doc.m_lights.size(), CJson::Required); });
}

bool parseLight(const CJson& l, TLightDef& light)
{
    string sType;
    if (!l.needObject() || !l.getStr("name", light.m_sName) || !l.getStr("type", sType, CJson::Required) ||
        !l.getNums("color", &light.m_color.x, 3, 0.0f, K_big) || !l.getNum("intensity", light.m_intensity, 0.0f, K_big) ||
        !l.getNum("range", light.m_range, 1e-30f, K_big))
        return false;
    if (sType == "directional")
        light.m_type = TE_light::Directional;
    else if (sType == "point")
        light.m_type = TE_light::Point;
    else if (sType == "spot")
        light.m_type = TE_light::Spot;
    else
        return l.failAt("type", "unknown light type '" + sType + "'");
    // A "spot" object on another type of light is not read.
    if (light.m_type != TE_light::Spot)
        return true;
    return l.withObject(
        "spot",
        [&](const CJson& s) {
            // Both angles are half-angles in radians, up to a quarter turn, and keep their
            // defaults when absent.
            if (!s.getNum("innerConeAngle", light.m_innerCone, 0.0f, 1.5707964f) ||
                !s.getNum("outerConeAngle", light.m_outerCone, 0.0f, 1.5707964f))
                return false;
            // Compares the final values, so giving only one angle tests it against the other's
            // default. Equal angles are refused too, which keeps the difference above 0.
            return light.m_innerCone < light.m_outerCone || s.failAt("innerConeAngle", "not below outerConeAngle");
        },
        CJson::Required);
}

bool parseCamera(const CJson& c, TCameraDef& cam)
{
    string sType;
    if (!c.needObject() || !c.getStr("name", cam.m_sName) || !c.getStr("type", sType, CJson::Required))
        return false;
    if (sType == "perspective") {
        cam.m_isPerspective = true;
        return c.withObject(
            "perspective",
            [&](const CJson& p) {
                // The field of view stays just below pi, where the tangent of its half grows
                // without bound. The near plane must be above 0, as a perspective projection
                // breaks down at 0; the far plane may be left out.
                return p.getNum("yfov", cam.m_yfov, 1e-6f, 3.1415926f, CJson::Required) &&
                       p.getNum("znear", cam.m_znear, 1e-30f, K_big, CJson::Required) &&
                       p.getNum("aspectRatio", cam.m_aspect, 1e-30f, K_big) && p.getNum("zfar", cam.m_zfar, 1e-30f, K_big);
            },
            CJson::Required);
    }
    if (sType == "orthographic") {
        cam.m_isPerspective = false;
        return c.withObject(
            "orthographic",
            [&](const CJson& o) {
                // Unlike the perspective case, the near plane may be 0 and the far plane is
                // required. Magnifications may be negative.
                return o.getNum("xmag", cam.m_xmag, -K_big, K_big, CJson::Required) &&
                       o.getNum("ymag", cam.m_ymag, -K_big, K_big, CJson::Required) &&
                       o.getNum("znear", cam.m_znear, 0.0f, K_big, CJson::Required) &&
                       o.getNum("zfar", cam.m_zfar, 1e-30f, K_big, CJson::Required);
            },
            CJson::Required);
    }
    return c.failAt("type", "unknown camera type '" + sType + "'");
}

} // namespace

bool parseMaterials(const CJson& root, TDoc& doc)
{
    return root.forItems("materials",
                         [&](const CJson& m, size_t i) { return parseMaterial(m, doc, doc.m_materials[i]); });
}

bool parseTextures(const CJson& root, TDoc& doc)
{
    return root.forItems("samplers", [&](const CJson& s, size_t i) { return parseSampler(s, doc.m_samplers[i]); }) &&
           root.forItems("images", [&](const CJson& im, size_t i) { return parseImage(im, doc, doc.m_images[i]); }) &&
           root.forItems("textures", [&](const CJson& t, size_t i) {
               TTexture& tex = doc.m_textures[i];
               // Sampler and source are both optional, and a missing one leaves its default in the
               // record.
               return t.needObject() && t.getIdx("sampler", tex.m_sampler, doc.m_samplers.size()) &&
                      t.getIdx("source", tex.m_source, doc.m_images.size());
           });
}

bool parseNodes(const CJson& root, TDoc& doc)
{
    return root.forItems("nodes", [&](const CJson& n, size_t i) { return parseNode(n, doc, doc.m_nodes[i]); });
}

// Checks only that the listed nodes exist. Whether they are roots and listed once needs the parent
// array, so checkScenes does that.
bool parseScenes(const CJson& root, TDoc& doc)
{
    return root.forItems("scenes", [&](const CJson& s, size_t i) {
        TScene& scn = doc.m_scenes[i];
        return s.needObject() && s.getStr("name", scn.m_sName) && s.getIdxList("nodes", scn.m_nodes, doc.m_nodes.size());
    });
}

bool parseLightsCameras(const CJson& root, TDoc& doc)
{
    return root.withExtension("KHR_lights_punctual",
                              [&](const CJson& ext) {
                                  // The slots were sized from this same "lights" list in
                                  // sizeArrays, so i stays in range.
                                  return ext.forItems("lights", [&](const CJson& l, size_t i) {
                                      return parseLight(l, doc.m_lights[i]);
                                  });
                              }) &&
           root.forItems("cameras", [&](const CJson& c, size_t i) { return parseCamera(c, doc.m_cameras[i]); });
}

} // namespace gltf
} // namespace Vo3d
