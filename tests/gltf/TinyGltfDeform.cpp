// Morphed and skinned vertex positions (see TinyGltfDeform.h).
#include "TinyGltfDeform.h"

#include <algorithm>
#include <initializer_list>

namespace votest {

namespace {

using tinygltf::Model;

// Sets the message and gives the false that the callers return.
bool deformFail(std::string& sErr, const char* sWhat)
{
    sErr = sWhat;
    return false;
}

// The values of attribute sName of p: VEC4 of one of the component types.
bool readVec4Attribute(const Model& model, const tinygltf::Primitive& p, const char* sName,
                       std::initializer_list<int> compTypes, bool isNormalized, size_t nVert, std::vector<double>& out,
                       std::string& sErr)
{
    const auto it = p.attributes.find(sName);
    if (it == p.attributes.end())
        return deformFail(sErr, "skinned primitive without JOINTS_0 or WEIGHTS_0");
    if (it->second < 0 || (size_t)it->second >= model.accessors.size())
        return deformFail(sErr, "accessor out of range");
    const tinygltf::Accessor& a = model.accessors[(size_t)it->second];
    const bool isFloat = a.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT;
    // The normalized flag matters for integers: a normalized byte index 3 would be read as 3 / 255
    // and truncated to joint 0. Floats are exempt from the flag check.
    if (a.type != TINYGLTF_TYPE_VEC4 ||
        std::find(compTypes.begin(), compTypes.end(), a.componentType) == compTypes.end() ||
        (!isFloat && a.normalized != isNormalized))
        return deformFail(sErr, "JOINTS_0 or WEIGHTS_0 of a wrong type");
    if (!readAccessor(model, it->second, out, sErr))
        return false;
    // The message is set only when the counts differ, since || stops at a true left side.
    return out.size() == nVert * 4 || deformFail(sErr, "JOINTS_0 or WEIGHTS_0 count differs from POSITION");
}

// world(joint) * inverseBind for each joint of skin s.
bool jointMatrices(const Model& model, const tinygltf::Skin& s, const TNodeWorlds& worlds, std::vector<TMat4>& out,
                   std::string& sErr)
{
    // Stays empty when the skin has no matrices, and each joint then keeps the identity below.
    std::vector<double> ibm;
    if (s.inverseBindMatrices >= 0) {
        if ((size_t)s.inverseBindMatrices >= model.accessors.size() ||
            model.accessors[(size_t)s.inverseBindMatrices].type != TINYGLTF_TYPE_MAT4)
            return deformFail(sErr, "inverse bind matrices out of range or not MAT4");
        if (!readAccessor(model, s.inverseBindMatrices, ibm, sErr))
            return false;
        // More matrices than joints are accepted, and the extra ones are ignored.
        if (ibm.size() < s.joints.size() * 16)
            return deformFail(sErr, "fewer inverse bind matrices than joints");
    }
    out.clear();
    for (size_t j = 0; j < s.joints.size(); j++) {
        const int node = s.joints[j];
        // An unreached node has just a placeholder identity in worlds, which would put its
        // vertices in a wrong place without any error.
        if (node < 0 || (size_t)node >= worlds.m_isReached.size() || !worlds.m_isReached[(size_t)node])
            return deformFail(sErr, "joint out of range or outside the scene");
        TMat4 inverseBind = identityMat4();
        if (!ibm.empty())
            std::copy(ibm.begin() + (std::ptrdiff_t)(16 * j), ibm.begin() + (std::ptrdiff_t)(16 * j + 16),
                      inverseBind.begin());
        // The inverse bind matrix acts first, taking a vertex into the joint's space, and the
        // joint's world transform then places it.
        out.push_back(mulMat4(worlds.m_world[(size_t)node], inverseBind));
    }
    return true;
}

} // namespace

std::vector<double> morphWeights(const Model& model, int node, const std::vector<double>& animated)
{
    // Animated weights replace the file's as a whole; they are not merged entry by entry.
    if (!animated.empty())
        return animated;
    const tinygltf::Node& n = model.nodes[(size_t)node];
    // A node without a usable mesh ends here too, and its empty list stands for all weights zero.
    // node itself must be a valid index.
    if (!n.weights.empty() || n.mesh < 0 || (size_t)n.mesh >= model.meshes.size())
        return n.weights;
    return model.meshes[(size_t)n.mesh].weights;
}

bool morphPositions(const Model& model, const tinygltf::Primitive& p, const std::vector<double>& weights,
                    std::vector<double>& pos, std::string& sErr)
{
    for (size_t i = 0; i < p.targets.size(); i++) {
        const auto it = p.targets[i].find("POSITION");
        // A target may change other attributes only, and then it moves no vertex.
        if (it == p.targets[i].end())
            continue;
        std::vector<double> d;
        if (!readAccessor(model, it->second, d, sErr))
            return false;
        // The loop below indexes d by pos, so both need the same number of values. A target of
        // weight 0 is still read and checked.
        if (d.size() != pos.size())
            return deformFail(sErr, "morph target count differs from POSITION");
        const double w = i < weights.size() ? weights[i] : 0.0;
        for (size_t k = 0; k < pos.size(); k++)
            pos[k] += w * d[k];
    }
    return true;
}

bool skinPositions(const Model& model, int skin, const tinygltf::Primitive& p, const TNodeWorlds& worlds,
                   std::vector<double>& pos, std::string& sErr)
{
    if (skin < 0 || (size_t)skin >= model.skins.size())
        return deformFail(sErr, "skin out of range");
    const tinygltf::Skin& s = model.skins[(size_t)skin];
    // Both attributes are checked against this count, which keeps the indexing by 4 * v + k in
    // range.
    const size_t nVert = pos.size() / 3;
    const int u8 = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, u16 = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
    std::vector<TMat4> mats;
    std::vector<double> joints, weights;
    if (!jointMatrices(model, s, worlds, mats, sErr) ||
        !readVec4Attribute(model, p, "JOINTS_0", {u8, u16}, false, nVert, joints, sErr) ||
        !readVec4Attribute(model, p, "WEIGHTS_0", {TINYGLTF_COMPONENT_TYPE_FLOAT, u8, u16}, true, nVert, weights, sErr))
        return false;
    for (size_t v = 0; v < nVert; v++) {
        // Four weights of 0.5 sum to 2, so each counts as 0.25 below.
        double sum = 0;
        for (size_t k = 0; k < 4; k++)
            sum += weights[4 * v + k];
        TPos3 out{{0, 0, 0}};
        for (size_t k = 0; k < 4; k++) {
            // The index is checked even where its weight is 0, so unused slots must name an
            // existing joint too.
            const size_t j = (size_t)joints[4 * v + k];
            if (j >= mats.size())
                return deformFail(sErr, "joint index past the skin's joints");
            const double w = sum != 0 ? weights[4 * v + k] / sum : 0.0;
            // Each joint transforms the undeformed vertex. The sum is gathered in out and written
            // back after the loop, because writing to pos earlier would feed one joint's result to
            // the next.
            const TPos3 q = transformPoint(mats[j], pos[3 * v], pos[3 * v + 1], pos[3 * v + 2]);
            for (size_t c = 0; c < 3; c++)
                out[c] += w * q[c];
        }
        std::copy(out.begin(), out.end(), pos.begin() + (std::ptrdiff_t)(3 * v));
    }
    return true;
}

} // namespace votest
