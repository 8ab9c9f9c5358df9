// glTF JSON: skins and animations. What can be checked without the bytes
// is checked here (references, accessor types, key and value counts); key
// times are checked when they are read (VoGltfAnimRead).
#include "VoGltfParse.h"

#include <set>
#include <utility>

namespace Vo3d {
namespace gltf {

namespace {

// Reads skins and animations and checks them against the accessors, nodes and meshes already in
// the document. Within an animation all samplers are read before the first channel, because a
// channel is judged together with its sampler: the target's path and mesh give the number of
// values per key, and the sampler gives the keys, the output accessor and the interpolation.
// Translation and scale outputs must be floats, while rotations and weights may also be normalized
// integers.
bool isFloatOrNorm(const TAccessor& a) { return a.m_comp == K_f32 || a.m_isNormalized; }

bool parseSkin(const CJson& s, const TDoc& doc, TSkin& skin)
{
    if (!s.needObject() || !s.getIdx("inverseBindMatrices", skin.m_ibm, doc.m_accessors.size()) ||
        !s.getIdxList("joints", skin.m_joints, doc.m_nodes.size(), CJson::Required))
        return false;
    // The matrices are optional; a skin with joints alone is complete.
    if (skin.m_ibm == K_none)
        return true;
    const TAccessor& a = doc.m_accessors[skin.m_ibm];
    if (a.m_nComp != 16 || !a.m_isMatrix || a.m_comp != K_f32)
        return s.failAt("inverseBindMatrices", "inverse bind matrices are MAT4 of floats");
    // Spare matrices are accepted, but each joint needs one: 20 joints with 19 matrices are
    // refused.
    if (a.m_count < skin.m_joints.size())
        return s.failAt("inverseBindMatrices", std::to_string(a.m_count) + " matrices for " +
                                                   std::to_string(skin.m_joints.size()) + " joints");
    return true;
}

bool parseInterp(const CJson& s, TE_interp& interp)
{
    // Stays in place when the member is absent, so a sampler without it is linear.
    string sName = "LINEAR";
    if (!s.getStr("interpolation", sName))
        return false;
    if (sName == "LINEAR")
        interp = TE_interp::Linear;
    else if (sName == "STEP")
        interp = TE_interp::Step;
    else if (sName == "CUBICSPLINE")
        interp = TE_interp::Cubic;
    else
        return s.failAt("interpolation", "unknown interpolation '" + sName + "'");
    return true;
}

bool parseAnimSampler(const CJson& s, const TDoc& doc, TAnimSampler& smp)
{
    if (!s.needObject() || !s.getIdx("input", smp.m_input, doc.m_accessors.size(), CJson::Required) ||
        !s.getIdx("output", smp.m_output, doc.m_accessors.size(), CJson::Required) || !parseInterp(s, smp.m_interp))
        return false;
    const TAccessor& in = doc.m_accessors[smp.m_input];
    // SCALAR is the only accessor type with one component, so no separate matrix test is needed.
    if (in.m_nComp != 1 || in.m_comp != K_f32)
        return s.failAt("input", "key times are SCALAR floats");
    // A cubic segment runs between two keys. The other modes accept a single key.
    if (smp.m_interp == TE_interp::Cubic && in.m_count < 2)
        return s.failAt("input", "a cubic spline needs at least 2 keys");
    return true;
}

bool parsePath(const CJson& t, TE_path& path)
{
    string sPath;
    if (!t.getStr("path", sPath, CJson::Required))
        return false;
    const std::pair<const char*, TE_path> paths[4] = {{"translation", TE_path::Translation},
                                                      {"rotation", TE_path::Rotation},
                                                      {"scale", TE_path::Scale},
                                                      {"weights", TE_path::Weights}};
    for (const auto& p : paths)
        if (sPath == p.first) {
            path = p.second;
            return true;
        }
    return t.failAt("path", "unknown path '" + sPath + "'");
}

// Values per key of a channel: 3 (translation, scale), 4 (rotation) or
// the node's number of morph targets (weights).
size_t valuesPerKey(const TDoc& doc, const TAnimChannel& ch)
{
    // Indexes the nodes by ch.m_node, so the caller must have ruled out K_none.
    switch (ch.m_path) {
    case TE_path::Rotation: return 4;
    case TE_path::Weights: {
        const size_t m = doc.m_nodes[ch.m_node].m_mesh;
        // 0 covers both a node without a mesh and a mesh without targets. checkChannelOutput
        // refuses it before it is used as a divisor.
        return m != K_none ? doc.m_meshes[m].targetNum() : 0;
    }
    default: return 3;
    }
}

// The output accessor matches the channel's path and the sampler's keys.
bool checkChannelOutput(const CJson& c, const TDoc& doc, const TAnimation& anim, const TAnimChannel& ch)
{
    const TAnimSampler& smp = anim.m_samplers[ch.m_sampler];
    const TAccessor& out = doc.m_accessors[smp.m_output];
    const size_t width = valuesPerKey(doc, ch);
    if (width == 0)
        return c.failAt("target", "weights of a node without morph targets");
    // A vector path stores one output element per key, whereas weights store one scalar per morph
    // target, so the two are counted differently.
    const bool isVec = ch.m_path != TE_path::Weights;
    const bool isTypeOk = isVec ? out.m_nComp == width && !out.m_isMatrix : out.m_nComp == 1;
    const bool isCompOk = ch.m_path == TE_path::Translation || ch.m_path == TE_path::Scale ? out.m_comp == K_f32
                                                                                          : isFloatOrNorm(out);
    if (!isTypeOk || !isCompOk)
        return c.failAt("sampler", "output accessor " + std::to_string(smp.m_output) + " has the wrong type for its path");
    const uint64_t keys = doc.m_accessors[smp.m_input].m_count;
    // A cubic key has three entries: in-tangent, value and out-tangent. Weights of 2 targets with
    // cubic keys take 2 * 3 = 6 elements per key, a linear rotation takes 1.
    const uint64_t perKey = (isVec ? 1 : width) * (smp.m_interp == TE_interp::Cubic ? 3 : 1);
    // Dividing the output count avoids the overflow that keys * perKey could run into. With 5 keys
    // of 6 elements, 30 passes; 31 also divides to 5, and the remainder catches it.
    if (out.m_count / perKey != keys || out.m_count % perKey != 0)
        return c.failAt("sampler", std::to_string(keys) + " key times but " + std::to_string(out.m_count) +
                                       " output values");
    return true;
}

bool parseChannel(const CJson& c, const TDoc& doc, const TAnimation& anim, TAnimChannel& ch)
{
    // The limit is the number of samplers in this animation, so they must all have been appended
    // before.
    if (!c.needObject() || !c.getIdx("sampler", ch.m_sampler, anim.m_samplers.size(), CJson::Required))
        return false;
    const bool isTargetOk = c.withObject(
        "target",
        [&](const CJson& t) { return t.getIdx("node", ch.m_node, doc.m_nodes.size()) && parsePath(t, ch.m_path); },
        CJson::Required);
    if (!isTargetOk)
        return false;
    if (ch.m_node == K_none)
        return true; // animates nothing the engine knows of
    // nodeTRS ignores the separate translation, rotation and scale of a node with a matrix, so
    // animating them would have no effect. This needs the nodes to be parsed already.
    if (doc.m_nodes[ch.m_node].m_hasMatrix)
        return c.failAt("target", "an animated node has a matrix");
    return checkChannelOutput(c, doc, anim, ch);
}

bool parseAnimation(const CJson& a, const TDoc& doc, TAnimation& anim)
{
    if (!a.needObject() || !a.getStr("name", anim.m_sName) ||
        !a.forItems(
            "samplers",
            [&](const CJson& s, size_t) {
                anim.m_samplers.emplace_back();
                return parseAnimSampler(s, doc, anim.m_samplers.back());
            },
            CJson::Required))
        return false;
    // Node and path pairs seen so far in this animation. Another animation starts with an empty
    // set and may drive the same pair.
    std::set<std::pair<size_t, int>> targets;
    return a.forItems(
        "channels",
        [&](const CJson& c, size_t) {
            anim.m_channels.emplace_back();
            const TAnimChannel& ch = anim.m_channels.back();
            if (!parseChannel(c, doc, anim, anim.m_channels.back()))
                return false;
            // Two rotation channels on node 3 would fight over one value and are refused; a
            // rotation and a scale on it are fine. Channels without a node are left out, so there
            // may be several.
            if (ch.m_node != K_none && !targets.insert({ch.m_node, (int)ch.m_path}).second)
                return c.failAt("target", "a second channel on the same node and path");
            return true;
        },
        CJson::Required);
}

} // namespace

// Reads the accessors' types and counts, so parseAccessors must have run; of the nodes only the
// number is used.
bool parseSkins(const CJson& root, TDoc& doc)
{
    return root.forItems("skins", [&](const CJson& s, size_t i) { return parseSkin(s, doc, doc.m_skins[i]); });
}

// Needs accessors, meshes and nodes with their contents, not just their counts.
bool parseAnimations(const CJson& root, TDoc& doc)
{
    return root.forItems("animations",
                         [&](const CJson& a, size_t i) { return parseAnimation(a, doc, doc.m_anims[i]); });
}

} // namespace gltf
} // namespace Vo3d
