// Playing glTF animations on built objects.
#include "VoGltfAnimPlayer.h"

#include "VoGltfAnimSample.h"

#include <algorithm>
#include <cmath>

namespace Vo3d {
namespace gltf {

// m_play is sized from m_anims after the move, so m_anims must stay declared before it in the
// class. r's nodes are only copied from: r.m_nodes is still whole afterwards, while r.m_anims and
// r.m_skins are not.
CAnimPlayer::CAnimPlayer(TGltfRead& r)
    : m_nodes(r.m_nodes.size()), m_roots(r.m_roots), m_anims(std::move(r.m_anims)), m_skins(std::move(r.m_skins)),
      m_play(m_anims.size()), m_deformedOf(r.m_nodes.size(), K_none), m_world(r.m_nodes.size(), TMat4(1.0f))
{
    m_children.reserve(r.m_nodes.size());
    m_nodeWeights.reserve(r.m_nodes.size());
    for (const TNodeRead& n : r.m_nodes) {
        m_children.push_back(n.m_children);
        m_nodeWeights.push_back(n.m_weights);
    }
    // One buffer serves every sampler. It never drops below 4 floats, the size of a rotation, and
    // grows for morph weights: a sampler of 9 weights makes it 9.
    size_t width = 4;
    for (const TAnimRead& a : m_anims)
        for (const TSamplerRead& s : a.m_samplers)
            width = std::max(width, s.m_width);
    m_value.resize(width);
}

void CAnimPlayer::addDeformed(size_t node, size_t skin, std::vector<TPart>&& parts)
{
    TDeformed d;
    d.m_node = node;
    d.m_skin = skin;
    // Starts from the node's rest weights, which hold until a weights channel replaces them.
    d.m_weights = m_nodeWeights[node];
    d.m_parts = std::move(parts);
    m_deformedOf[node] = m_deformed.size();
    m_deformed.push_back(std::move(d));
}

// Only poses the node objects and stores weights; callers follow it with refresh(), so several
// animations can be applied for one mesh update.
void CAnimPlayer::apply(size_t i, float t)
{
    const TAnimRead& a = m_anims[i];
    for (const TChannelRead& ch : a.m_channels) {
        VoObject* pObj = m_nodes[ch.m_node].get();
        if (!pObj)
            continue; // not in the scene
        const TSamplerRead& s = a.m_samplers[ch.m_sampler];
        float* v = m_value.data();
        sampleAt(s, t, ch.m_path == TE_path::Rotation, v);
        switch (ch.m_path) {
        case TE_path::Translation: pObj->setPos(TVec3(v[0], v[1], v[2])); break;
        // Sampled rotations are ordered x y z w, while the TQuat constructor takes w first.
        case TE_path::Rotation: pObj->setQuat(TQuat(v[3], v[0], v[1], v[2])); break;
        case TE_path::Scale: pObj->setScale(TVec3(v[0], v[1], v[2])); break;
        case TE_path::Weights:
            if (m_deformedOf[ch.m_node] != K_none)
                m_deformed[m_deformedOf[ch.m_node]].m_weights.assign(v, v + s.m_width);
            break;
        }
    }
}

void CAnimPlayer::setTime(size_t i, float t)
{
    if (i >= m_anims.size())
        return;
    const float dur = m_anims[i].m_duration;
    // A NaN or infinite t gives the pose at 0. The play state is not touched, so an animation that
    // is playing goes on from its own time at the next advance().
    apply(i, std::isfinite(t) ? std::min(std::max(t, 0.0f), dur) : 0.0f);
    refresh();
}

void CAnimPlayer::play(size_t i, bool isLoop)
{
    if (i >= m_anims.size())
        return;
    m_play[i] = TPlay{true, isLoop, 0.0f};
    apply(i, 0.0f);
    refresh();
}

// Playing animations are applied in index order, so where two drive the same property of a node
// the higher index wins.
void CAnimPlayer::advance(float dt)
{
    bool isMoved = false;
    for (size_t i = 0; i < m_play.size(); i++) {
        TPlay& p = m_play[i];
        if (!p.m_isOn)
            continue;
        const float dur = m_anims[i].m_duration;
        p.m_t += std::isfinite(dt) && dt > 0.0f ? dt : 0.0f;
        if (p.m_t > dur) {
            // Looping keeps the overshoot: at 1.5 of a 2 second animation, a dt of 1 gives 2.5 and
            // wraps to 0.5. A duration of 0 takes the other branch, as fmod by 0 would give NaN.
            if (p.m_isLoop && dur > 0.0f) {
                p.m_t = std::fmod(p.m_t, dur);
            } else {
                p.m_t = dur;
                p.m_isOn = false;
            }
        }
        apply(i, p.m_t);
        isMoved = true;
    }
    if (isMoved)
        refresh();
}

void CAnimPlayer::worldFrom(size_t n, const TMat4& parent)
{
    // A node without an object ends the walk, so its whole subtree keeps the matrices it had.
    if (!m_nodes[n])
        return;
    m_world[n] = parent * m_nodes[n]->calcMat();
    for (size_t c : m_children[n])
        worldFrom(c, m_world[n]);
}

void CAnimPlayer::worldMats()
{
    for (size_t r : m_roots)
        worldFrom(r, TMat4(1.0f));
}

// Joint matrices in the skinned node's own space: the node's object draws
// the mesh with its world transform, which the inverse takes out again, so
// that only the joints place it.
void CAnimPlayer::jointMats(const TDeformed& d)
{
    const TSkinRead& skin = m_skins[d.m_skin];
    // A node scaled to nothing draws nothing however its mesh is placed.
    const float det = glm::determinant(m_world[d.m_node]);
    // A determinant of 0 has no inverse, and dividing by it would fill the joint matrices with
    // non-finite numbers.
    const TMat4 toNode = std::isfinite(det) && det != 0.0f ? glm::inverse(m_world[d.m_node]) : TMat4(1.0f);
    m_joints.resize(skin.m_joints.size());
    for (size_t k = 0; k < skin.m_joints.size(); k++)
        m_joints[k] = toNode * m_world[skin.m_joints[k]] * skin.m_ibms[k];
}

// World matrices are worked out at most once per call, and only if some mesh is skinned. Clearing
// m_joints for each mesh keeps one skin's matrices from reaching the next, unskinned mesh.
void CAnimPlayer::refresh()
{
    bool isWorldDone = false;
    for (TDeformed& d : m_deformed) {
        m_joints.clear();
        const size_t skin = m_nodes[d.m_node] ? d.m_skin : K_none;
        if (skin != K_none) {
            if (!isWorldDone)
                worldMats();
            isWorldDone = true;
            jointMats(d);
        }
        for (TPart& part : d.m_parts) {
            part.m_deformer.run(d.m_weights, m_joints);
            if (part.m_pAdp)
                part.m_pAdp->setVerts(part.m_deformer.pos().data(), part.m_deformer.norm().data());
        }
    }
}

} // namespace gltf
} // namespace Vo3d
