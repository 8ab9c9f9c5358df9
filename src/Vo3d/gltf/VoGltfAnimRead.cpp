// Reading animation keys, skins and vertex deformations of a glTF file.
#include "VoGltfAnimRead.h"

#include "VoGltfAccessor.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>

namespace Vo3d {
namespace gltf {

namespace {

// Finite values are already ensured by readFloats. Strictly rising times matter to sampleAt, which
// searches them as a sorted range and divides by the gap between neighbouring keys.
bool readTimes(const TDoc& doc, const CBufferStore& bufs, size_t a, const string& sPath, std::vector<float>& out,
               TFault& fault)
{
    if (!readFloats(doc, bufs, a, out, fault))
        return false;
    for (size_t k = 0; k < out.size(); k++) {
        if (out[k] < 0.0f)
            return fault.fail(sPath, "key time " + std::to_string(out[k]) + " is negative");
        // Equal times fail too: 0, 0.5, 0.5 is refused at key 2.
        if (k > 0 && !(out[k] > out[k - 1]))
            return fault.fail(sPath, "key times do not rise (key " + std::to_string(k) + ")");
    }
    return true;
}

bool readSampler(const TDoc& doc, const CBufferStore& bufs, const TAnimSampler& smp, const string& sPath,
                 TSamplerRead& out, TFault& fault)
{
    out.m_interp = smp.m_interp;
    if (!readTimes(doc, bufs, smp.m_input, sPath + ".input", out.m_times, fault) ||
        !readFloats(doc, bufs, smp.m_output, out.m_values, fault))
        return false;
    // The counts agree (checked with the document): the width follows.
    const size_t perKey = out.m_interp == TE_interp::Cubic ? 3 : 1;
    // Cubic keys store three values each, so 10 keys with 120 floats give 120 / (10 * 3) = 4, a
    // rotation. Without keys the width is 0, which also avoids dividing by zero.
    out.m_width = out.m_times.empty() ? 0 : out.m_values.size() / (out.m_times.size() * perKey);
    return true;
}

// Reads just the samplers that a kept channel uses. The others stay empty with width 0 but hold
// their place, so that a channel's sampler index means the same here as in the document.
bool readAnimation(const TDoc& doc, const CBufferStore& bufs, size_t i, TAnimRead& out, TFault& fault)
{
    const TAnimation& anim = doc.m_anims[i];
    out.m_sName = anim.m_sName;
    out.m_samplers.resize(anim.m_samplers.size());
    std::vector<bool> isRead(anim.m_samplers.size(), false);
    for (const TAnimChannel& ch : anim.m_channels) {
        if (ch.m_node == K_none)
            continue;
        TSamplerRead& smp = out.m_samplers[ch.m_sampler];
        // Channels may share a sampler; its keys are read for the first of them and reused by the
        // rest.
        if (!isRead[ch.m_sampler]) {
            const string sPath = pathAt("animations", i) + pathAt(".samplers", ch.m_sampler);
            if (!readSampler(doc, bufs, anim.m_samplers[ch.m_sampler], sPath, smp, fault))
                return false;
            isRead[ch.m_sampler] = true;
        }
        out.m_channels.push_back(TChannelRead{ch.m_sampler, ch.m_node, ch.m_path});
        // Times rise, so the last key is the sampler's largest.
        if (!smp.m_times.empty())
            out.m_duration = std::max(out.m_duration, smp.m_times.back());
    }
    return true;
}

// A VEC4 attribute of primitive p (JOINTS_0 or WEIGHTS_0) as floats.
bool readVec4Attrib(const TDoc& doc, const CBufferStore& bufs, size_t a, const string& sPath, bool isJoints,
                    std::vector<float>& out, TFault& fault)
{
    const TAccessor& acc = doc.m_accessors[a];
    const bool isUInt = acc.m_comp == K_u8 || acc.m_comp == K_u16;
    const bool isTypeOk = isJoints ? isUInt && !acc.m_isNormalized : acc.m_comp == K_f32 || (isUInt && acc.m_isNormalized);
    // The matrix test is needed besides the count, since a 2x2 matrix has 4 components as well.
    if (acc.m_nComp != 4 || acc.m_isMatrix || !isTypeOk)
        return fault.fail(sPath, isJoints ? "joints are VEC4 of unsigned bytes or shorts"
                                          : "weights are VEC4 of floats or normalized unsigned bytes or shorts");
    return readFloats(doc, bufs, a, out, fault);
}

// Both attributes are read as floats first; joints are then narrowed to 16 bits, which loses
// nothing because readVec4Attrib admits only 8 and 16 bit joints.
bool readSkinAttribs(const TDoc& doc, const CBufferStore& bufs, const TPrimitive& prim, const string& sPath,
                     size_t jointNum, TDeformRead& out, TFault& fault)
{
    std::vector<float> joints, weights;
    if (!readVec4Attrib(doc, bufs, prim.attrib("JOINTS_0"), sPath + ".attributes.JOINTS_0", true, joints, fault) ||
        !readVec4Attrib(doc, bufs, prim.attrib("WEIGHTS_0"), sPath + ".attributes.WEIGHTS_0", false, weights, fault))
        return false;
    out.m_joints.resize(joints.size());
    for (size_t i = 0; i < joints.size(); i++) {
        // Checked for all four joints of a vertex, even one whose weight is 0. The vertex is the
        // index divided by 4: value 9 belongs to vertex 2.
        if (joints[i] >= (float)jointNum)
            return fault.fail(sPath + ".attributes.JOINTS_0", "joint " + std::to_string((size_t)joints[i]) +
                                                                  " of vertex " + std::to_string(i / 4) +
                                                                  " is out of range (" + std::to_string(jointNum) +
                                                                  " joints)");
        out.m_joints[i] = (uint16_t)joints[i];
    }
    for (size_t v = 0; v + 3 < weights.size(); v += 4) {
        float sum = 0.0f;
        for (size_t k = 0; k < 4; k++) {
            if (weights[v + k] < 0.0f)
                return fault.fail(sPath + ".attributes.WEIGHTS_0",
                                  "negative weight at vertex " + std::to_string(v / 4));
            sum += weights[v + k];
        }
        // Scales the four weights to sum to 1: four weights of 0.5 sum to 2 and become 0.25 each.
        // A vertex whose weights are all 0 is left so, which avoids dividing by 0.
        for (size_t k = 0; k < 4 && sum > 0.0f; k++)
            weights[v + k] /= sum;
    }
    out.m_weights = std::move(weights);
    return true;
}

// The count is compared before the values are read, so a mismatch costs no allocation. The
// accessor must have three components per element, as the floats are regrouped by threes: vertex 2
// takes floats 6, 7 and 8.
bool readDisplacements(const TDoc& doc, const CBufferStore& bufs, size_t a, uint64_t vertNum, const string& sPath,
                       std::vector<TVec3>& out, TFault& fault)
{
    if (doc.m_accessors[a].m_count != vertNum)
        return fault.fail(sPath, "count " + std::to_string(doc.m_accessors[a].m_count) + " differs from POSITION's " +
                                     std::to_string(vertNum));
    std::vector<float> f;
    if (!readFloats(doc, bufs, a, f, fault))
        return false;
    out.resize(f.size() / 3);
    for (size_t i = 0; i < out.size(); i++)
        out[i] = TVec3(f[3 * i], f[3 * i + 1], f[3 * i + 2]);
    return true;
}

} // namespace

// Entry i of out belongs to animation i of the document. The first failure stops the reading and
// leaves out partly filled, so it is of use only when the result is true.
bool readAnimations(const TDoc& doc, const CBufferStore& bufs, std::vector<TAnimRead>& out, TFault& fault)
{
    out.resize(doc.m_anims.size());
    for (size_t i = 0; i < doc.m_anims.size(); i++)
        if (!readAnimation(doc, bufs, i, out[i], fault))
            return false;
    return true;
}

bool readSkins(const TDoc& doc, const CBufferStore& bufs, std::vector<TSkinRead>& out, TFault& fault)
{
    out.resize(doc.m_skins.size());
    for (size_t s = 0; s < doc.m_skins.size(); s++) {
        const TSkin& skin = doc.m_skins[s];
        out[s].m_joints = skin.m_joints;
        // Identity matrices stand for a skin that names no inverse bind accessor, so m_ibms has
        // one entry per joint either way.
        out[s].m_ibms.assign(skin.m_joints.size(), TMat4(1.0f));
        std::vector<float> f;
        if (skin.m_ibm == K_none)
            continue;
        if (!readFloats(doc, bufs, skin.m_ibm, f, fault))
            return false;
        // Each matrix takes 16 floats in column order, the order glm stores too; joint 2 starts at
        // float 32. The accessor must hold at least as many matrices as the skin has joints.
        for (size_t j = 0; j < skin.m_joints.size(); j++)
            out[s].m_ibms[j] = glm::make_mat4(&f[16 * j]);
    }
    return true;
}

// The player works out world matrices only for nodes that have an object, so a joint outside the
// scene would leave its vertices placed by a matrix no pose ever updates. isNodeIn is indexed by
// node and must cover every joint.
bool checkSkinJoints(const TDoc& doc, size_t s, const std::vector<bool>& isNodeIn, TFault& fault)
{
    const std::vector<size_t>& joints = doc.m_skins[s].m_joints;
    for (size_t k = 0; k < joints.size(); k++)
        if (!isNodeIn[joints[k]])
            return fault.fail(pathAt("skins", s) + pathAt(".joints", k),
                              "node " + std::to_string(joints[k]) + " is not in the scene");
    return true;
}

// The primitive must have POSITION, since its accessor is looked up unchecked and its count sets
// the length every other attribute is held to.
bool readDeform(const TDoc& doc, const CBufferStore& bufs, size_t m, size_t p, size_t jointNum, TDeformRead& out,
                TFault& fault)
{
    const TPrimitive& prim = doc.m_meshes[m].m_prims[p];
    const string sPath = pathAt("meshes", m) + pathAt(".primitives", p);
    const uint64_t vertNum = doc.m_accessors[prim.attrib("POSITION")].m_count;
    // Both arrays get one entry per target, keeping index t in step with the morph weights even
    // where a target lacks one of the two.
    out.m_dPos.resize(prim.m_targets.size());
    out.m_dNorm.resize(prim.m_targets.size());
    for (size_t t = 0; t < prim.m_targets.size(); t++) {
        const TMorphTarget& target = prim.m_targets[t];
        const string sTarget = sPath + pathAt(".targets", t);
        if (target.m_pos != K_none &&
            !readDisplacements(doc, bufs, target.m_pos, vertNum, sTarget + ".POSITION", out.m_dPos[t], fault))
            return false;
        // A target without positions gets zeros, so every m_dPos entry has vertNum elements.
        // Missing normals stay an empty vector instead, which marks them as absent.
        if (target.m_pos == K_none)
            out.m_dPos[t].assign((size_t)vertNum, TVec3(0.0f));
        if (target.m_norm != K_none &&
            !readDisplacements(doc, bufs, target.m_norm, vertNum, sTarget + ".NORMAL", out.m_dNorm[t], fault))
            return false;
    }
    const bool hasSkinAttribs = prim.attrib("JOINTS_0") != K_none && prim.attrib("WEIGHTS_0") != K_none;
    // Succeeds without reading anything when no skin applies or either attribute is missing; only
    // then are m_joints and m_weights left empty by choice rather than by a fault.
    return jointNum == 0 || !hasSkinAttribs || readSkinAttribs(doc, bufs, prim, sPath, jointNum, out, fault);
}

// Every component counts as a 4 byte float, whatever its type in the file: 100 scalar key times
// with VEC4 values make 400 + 1600 bytes. A sampler shared by several channels is counted for
// each, though it is read once, so the sum may exceed what is held.
uint64_t animBytes(const TDoc& doc)
{
    // Counts past 2^40 are all alike here: the sum cannot overflow.
    auto bytesOf = [&](size_t a) {
        const TAccessor& acc = doc.m_accessors[a];
        return std::min(acc.m_count, uint64_t(1) << 40) * acc.m_nComp * 4;
    };
    uint64_t total = 0;
    for (const TAnimation& anim : doc.m_anims)
        for (const TAnimChannel& ch : anim.m_channels)
            if (ch.m_node != K_none)
                total += bytesOf(anim.m_samplers[ch.m_sampler].m_input) + bytesOf(anim.m_samplers[ch.m_sampler].m_output);
    for (const TSkin& skin : doc.m_skins)
        total += skin.m_ibm != K_none ? bytesOf(skin.m_ibm) : 0;
    return total;
}

// For each skinned vertex, 8 bytes are the four 16 bit joints, 16 the four weights and 32 the
// eight floats read on the way. With two morph targets that makes 48 + 56 = 104 bytes, or 104000
// for 1000 vertices. Normals are counted even for targets without them.
uint64_t deformBytes(const TDoc& doc, const TPrimitive& prim, bool isSkinned)
{
    const size_t pos = prim.attrib("POSITION");
    const uint64_t vertNum = pos != K_none ? doc.m_accessors[pos].m_count : 0;
    // Morph targets: two VEC3 arrays each; skins: joints, weights and the
    // floats they are read through.
    const uint64_t perVert = prim.m_targets.size() * 24 + (isSkinned ? 8 + 16 + 32 : 0);
    // Comparing by division keeps the product from overflowing, and the result is capped at 2^40.
    // The + 1 avoids dividing by 0 when the primitive has neither targets nor a skin.
    return vertNum > (uint64_t(1) << 40) / (perVert + 1) ? uint64_t(1) << 40 : vertNum * perVert;
}

} // namespace gltf
} // namespace Vo3d
