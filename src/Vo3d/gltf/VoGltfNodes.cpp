// Node graph checks, scene roots and matrix decomposition.
#include "VoGltfNodes.h"

#include <glm/gtc/matrix_access.hpp>

#include <cmath>

namespace Vo3d {
namespace gltf {

namespace {

// Checks that the parsed nodes form a forest and turns a node into translation, rotation and
// scale. checkNodeGraph fills one parent array and hands it to the cycle, depth and scene checks
// in that order; the depth walk ends only because cycles were refused before it. Child, scene and
// root numbers index arrays directly, so they must be in range already, as the parser leaves them.
bool findParents(const TDoc& doc, std::vector<size_t>& parent, TFault& fault)
{
    parent.assign(doc.m_nodes.size(), K_none);
    for (size_t i = 0; i < doc.m_nodes.size(); i++)
        for (size_t c : doc.m_nodes[i].m_children) {
            if (c == i)
                return fault.fail(pathAt("nodes", i) + ".children", "node " + std::to_string(i) + " is its own child");
            // A child listed twice by one node lands here too: with children [2, 2] on node 0, the
            // second 2 finds parent[2] already 0.
            if (parent[c] != K_none)
                return fault.fail(pathAt("nodes", i) + ".children",
                                  "node " + std::to_string(c) + " already has parent " + std::to_string(parent[c]));
            parent[c] = i;
        }
    return true;
}

// With one parent per node, a cycle is a parent chain that comes back to
// where it started. Each chain is walked once (states: 0 new, 1 on the
// current walk, 2 done).
bool findCycle(const std::vector<size_t>& parent, TFault& fault)
{
    std::vector<uint8_t> state(parent.size(), 0);
    for (size_t i = 0; i < parent.size(); i++) {
        size_t n = i;
        // The walk stops at a root, at a node of this same walk (state 1) or at one finished
        // earlier (state 2).
        while (n != K_none && state[n] == 0) {
            state[n] = 1;
            n = parent[n];
        }
        // Earlier walks left only 2s behind, so a 1 here was set by this walk: with 0 -> 1 -> 2 ->
        // 0 it marks all three and meets 0 again.
        if (n != K_none && state[n] == 1)
            return fault.fail(pathAt("nodes", n) + ".children", "node " + std::to_string(n) + " is its own ancestor");
        for (n = i; n != K_none && state[n] == 1; n = parent[n])
            state[n] = 2;
    }
    return true;
}

// Trees are walked recursively (when built and drawn): deeper ones are
// refused. Depths are found once per node, from the root down.
bool checkDepth(const std::vector<size_t>& parent, TFault& fault)
{
    std::vector<uint32_t> depth(parent.size(), 0);
    std::vector<size_t> chain;
    for (size_t i = 0; i < parent.size(); i++) {
        // Depth 0 means not known yet. The chain runs up to the first known depth or the root and
        // is emptied from its top end, so a parent's depth is set before its child's.
        for (size_t n = i; n != K_none && depth[n] == 0; n = parent[n])
            chain.push_back(n);
        for (; !chain.empty(); chain.pop_back()) {
            const size_t n = chain.back();
            depth[n] = parent[n] == K_none ? 1 : depth[parent[n]] + 1;
            if (depth[n] > K_maxTreeDepth)
                return fault.fail(pathAt("nodes", n), "more than " + std::to_string(K_maxTreeDepth) + " levels deep");
        }
    }
    return true;
}

bool checkScenes(const TDoc& doc, const std::vector<size_t>& parent, TFault& fault)
{
    // Holds the last scene that listed each node, so nothing is cleared between scenes and several
    // scenes may share a root.
    std::vector<size_t> seenIn(doc.m_nodes.size(), K_none);
    for (size_t s = 0; s < doc.m_scenes.size(); s++)
        for (size_t n : doc.m_scenes[s].m_nodes) {
            const string sPath = pathAt("scenes", s) + ".nodes";
            if (parent[n] != K_none)
                return fault.fail(sPath, "node " + std::to_string(n) + " is not a root node");
            if (seenIn[n] == s)
                return fault.fail(sPath, "node " + std::to_string(n) + " listed twice");
            seenIn[n] = s;
        }
    return true;
}

// The tolerance grows with b: 0.0001 around 0, about 0.1 around 1000.
bool isNear(float a, float b) { return std::fabs(a - b) <= 1e-4f * (1.0f + std::fabs(b)); }

TVec3 safeNormal(const TVec3& v, const TVec3& fallback)
{
    const float len = glm::length(v);
    return len > 1e-20f ? v / len : fallback;
}

} // namespace

bool checkNodeGraph(const TDoc& doc, TFault& fault)
{
    std::vector<size_t> parent;
    return findParents(doc, parent, fault) && findCycle(parent, fault) && checkDepth(parent, fault) &&
           checkScenes(doc, parent, fault);
}

std::vector<size_t> sceneRoots(const TDoc& doc)
{
    if (doc.m_scene != K_none)
        return doc.m_scenes[doc.m_scene].m_nodes;
    return doc.m_scenes.empty() ? std::vector<size_t>() : doc.m_scenes[0].m_nodes;
}

bool nodeTRS(const TNode& node, TVec3& pos, TQuat& quat, TVec3& scale)
{
    if (!node.m_hasMatrix) {
        pos = node.m_pos;
        quat = node.m_quat;
        scale = node.m_scale;
        return true;
    }
    const TMat4& m = node.m_matrix;
    pos = TVec3(m[3]);
    TVec3 c[3] = {TVec3(m[0]), TVec3(m[1]), TVec3(m[2])};
    scale = TVec3(glm::length(c[0]), glm::length(c[1]), glm::length(c[2]));
    // For the matrix diag(1, -1, 1) the scale becomes (-1, 1, 1) and the rotation a half turn
    // about z, which multiply back to the same matrix.
    if (glm::dot(glm::cross(c[0], c[1]), c[2]) < 0.0f)
        scale.x = -scale.x; // a mirror: one negative scale, the rest a rotation
    // Gram-Schmidt: the nearest orthonormal frame, first column kept.
    TVec3 r0 = safeNormal(c[0] * (scale.x < 0.0f ? -1.0f : 1.0f), TVec3(1, 0, 0));
    // A zero second column takes the fallback, but that cross product vanishes when r0 lies along
    // z; the length test below then picks another perpendicular.
    TVec3 r1 = safeNormal(c[1] - glm::dot(c[1], r0) * r0, glm::cross(TVec3(0, 0, 1), r0));
    if (glm::length(r1) < 0.5f)
        r1 = safeNormal(glm::cross(r0, TVec3(0, 1, 0)), TVec3(0, 1, 0));
    const TVec3 r2 = glm::cross(r0, r1);
    quat = glm::normalize(glm::quat_cast(TMat3(r0, r1, r2)));
    // Exact when the decomposition rebuilds the matrix.
    const TMat3 rebuilt = TMat3(r0 * scale.x, r1 * scale.y, r2 * scale.z);
    // The bottom row must be 0, 0, 0, 1, or the matrix holds a projection.
    bool isExact = isNear(m[0][3], 0.0f) && isNear(m[1][3], 0.0f) && isNear(m[2][3], 0.0f) && isNear(m[3][3], 1.0f);
    for (int i = 0; i < 3; i++)
        for (int k = 0; k < 3; k++)
            isExact = isExact && isNear(rebuilt[i][k], c[i][k]);
    return isExact;
}

} // namespace gltf
} // namespace Vo3d
