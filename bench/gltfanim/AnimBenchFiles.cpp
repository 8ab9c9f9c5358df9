// Animated glTF files for the animation benchmark.
#include "AnimBenchFiles.h"

#include "VoGltfWriter.h"
#include "VoMeshShapes.h"

#include <cmath>
#include <fstream>
#include <vector>

using namespace voasset;
using std::vector;

namespace vobench {

namespace {

// Builds two animated glTF models in memory and writes each as a .glb: a tube bent by a chain of
// joints, and a tree of small cubes. Both add their nodes from the last index down, because a node
// stores its children's indices and those exist only once addNode has returned them. The scene and
// the animation come after the nodes they refer to, and save writes the finished bytes. Both
// animations take their rotation keys from swingKeys.
constexpr int K_around = 100, K_rings = 200, K_joints = 60;
constexpr float K_len = 6.0f, K_radius = 0.3f;

// A failed open is reported too: the write then does nothing and good() stays false.
bool save(const std::string& sFile, const CGltfWriter& w)
{
    const vector<uint8_t> glb = w.toGlb();
    std::ofstream f(sFile, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(glb.data()), (std::streamsize)glb.size());
    return f.good();
}

// Rotation keys about z, x y z w per key: 0, +a, 0 at t = 0, 1, 2.
vector<float> swingKeys(float a)
{
    // A quaternion holds half the angle: a = 0.05 gives s = 0.025 and c = 0.9997. First and last
    // key are equal, so a loop restarts without a jump.
    const float s = std::sin(a / 2), c = std::cos(a / 2);
    return {0, 0, 0, 1, 0, 0, s, c, 0, 0, 0, 1};
}

TPrimitive tubePrimitive(CGltfWriter& w)
{
    vector<float> pos, norm, joints, weights;
    vector<uint32_t> idx;
    const float step = K_len / (float)K_joints;
    for (int r = 0; r < K_rings; r++) {
        // Dividing by K_rings - 1 puts the last ring exactly at y = 6.
        const float y = K_len * (float)r / (float)(K_rings - 1);
        // The joints are 0.1 apart, so f is the height in joints: ring 100 has y = 3.015 and f =
        // 30.15, giving joints 30 and 31 with weights 0.85 and 0.15. The cap just below 59 keeps j
        // + 1 at the last joint for the rings above it.
        const float f = std::min(y / step, (float)(K_joints - 1) - 1e-4f);
        const int j = (int)f;
        for (int a = 0; a < K_around; a++) {
            const float th = 6.2831853f * (float)a / (float)K_around;
            pos.insert(pos.end(), {K_radius * std::cos(th), y, K_radius * std::sin(th)});
            norm.insert(norm.end(), {std::cos(th), 0.0f, std::sin(th)});
            joints.insert(joints.end(), {(float)j, (float)(j + 1), 0, 0});
            weights.insert(weights.end(), {1.0f - (f - (float)j), f - (float)j, 0, 0});
        }
    }
    for (int r = 0; r + 1 < K_rings; r++)
        for (int a = 0; a < K_around; a++) {
            // The modulo closes the tube: column 99 joins column 0 of the same ring.
            const uint32_t i0 = (uint32_t)(r * K_around + a), i1 = (uint32_t)(r * K_around + (a + 1) % K_around);
            // Counter-clockwise seen from outside; the first quad gives 0, 101, 1 and 0, 100, 101.
            idx.insert(idx.end(), {i0, i1 + K_around, i1, i0, i0 + K_around, i1 + K_around});
        }
    TPrimitive p;
    p.m_attributes["POSITION"] = w.addFloats(pos, EType::Vec3);
    p.m_attributes["NORMAL"] = w.addFloats(norm, EType::Vec3);
    p.m_attributes["JOINTS_0"] = w.addQuantized(joints, EType::Vec4, EComp::U8, false);
    p.m_attributes["WEIGHTS_0"] = w.addFloats(weights, EType::Vec4);
    // The highest index is 19,999, so 16 bits are enough.
    p.m_indices = w.addIndices(idx, EComp::U16);
    return p;
}

} // namespace

bool writeSkinnedTube(const std::string& sFile)
{
    CGltfWriter w;
    const float step = K_len / (float)K_joints;
    // The chain from the top down, so each joint knows its child.
    vector<int> nodes(K_joints);
    for (int k = K_joints - 1; k >= 0; k--) {
        TNode n;
        // Relative to the parent, so joint k rests at y = 0.1 * k.
        n.m_t = {0, k == 0 ? 0.0f : step, 0};
        if (k + 1 < K_joints)
            n.m_children = {nodes[(size_t)k + 1]};
        nodes[(size_t)k] = w.addNode(n);
    }
    // Column by column, with the translation last. Each matrix undoes its joint's rest position
    // (-3 for joint 30), so the unbent pose leaves the vertices where they are.
    vector<float> ibms;
    for (int k = 0; k < K_joints; k++)
        ibms.insert(ibms.end(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -step * (float)k, 0, 1});
    TSkin skin;
    skin.m_joints = nodes;
    skin.m_inverseBindMatrices = w.addFloats(ibms, EType::Mat4, ETarget::None);
    TNode tube;
    tube.m_mesh = w.addMesh("tube", {tubePrimitive(w)});
    tube.m_skin = w.addSkin(skin);
    w.setDefaultScene(w.addScene("s", {nodes[0], w.addNode(tube)}));
    TAnimation a;
    a.m_sName = "bend";
    // One sampler per joint, so k serves as the sampler index too. The turns add up along the
    // chain: at t = 1 the last joint is turned by 60 * 0.05 = 3 radians.
    for (int k = 0; k < K_joints; k++) {
        a.m_samplers.push_back(w.addKeys({0, 1, 2}, swingKeys(0.05f), EType::Vec4));
        a.m_channels.push_back(TAnimChannel{k, nodes[(size_t)k], EAnimPath::Rotation});
    }
    w.addAnimation(a);
    return save(sFile, w);
}

bool writeAnimatedProp(const std::string& sFile)
{
    CGltfWriter w;
    const int mesh = addShapeMesh(w, "part", cubeShape(0.04f));
    constexpr int K_nodes = 30;
    vector<int> nodes(K_nodes);
    for (int i = K_nodes - 1; i >= 0; i--) {
        TNode n;
        n.m_mesh = mesh;
        n.m_t = {i == 0 ? 0.0f : 0.08f, i == 0 ? 0.0f : (i % 2 ? 0.06f : -0.06f), 0};
        // Children of node i are 2i + 1 and 2i + 2. Node 14 gets only 29, as 30 is out of range,
        // and nodes from 15 on are leaves.
        for (int c : {2 * i + 1, 2 * i + 2})
            if (c < K_nodes)
                n.m_children.push_back(nodes[(size_t)c]);
        nodes[(size_t)i] = w.addNode(n);
    }
    w.setDefaultScene(w.addScene("s", {nodes[0]}));
    TAnimation a;
    a.m_sName = "wobble";
    // Unlike in the tube, one rotation sampler drives all 30 nodes.
    const TAnimSampler swing = w.addKeys({0, 1, 2}, swingKeys(0.3f), EType::Vec4);
    a.m_samplers.push_back(swing);
    a.m_samplers.push_back(w.addKeys({0, 1, 2}, {0, 0, 0, 0, 0.1f, 0, 0, 0, 0}, EType::Vec3));
    for (int i = 0; i < K_nodes; i++)
        a.m_channels.push_back(TAnimChannel{0, nodes[(size_t)i], EAnimPath::Rotation});
    // Replaces the root's own translation, which is zero like the first and last key; in between
    // the root rises by 0.1.
    a.m_channels.push_back(TAnimChannel{1, nodes[0], EAnimPath::Translation});
    w.addAnimation(a);
    return save(sFile, w);
}

} // namespace vobench
