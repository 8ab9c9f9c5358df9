// A built glTF scene in motion: its animations posing the node objects
// (translation, rotation, scale, morph weights) at a time or as time goes
// by, and its skinned and morphed meshes moved to match on the CPU. GL
// thread (the moved vertices are uploaded at once).
#pragma once

#include "VoGltfDeform.h"
#include "VoGltfRead.h"

#include <Vo3d.h>

namespace Vo3d {
namespace gltf {

class CAnimPlayer {
public:
    // Takes the animations and skins of r; the node tree is r's.
    explicit CAnimPlayer(TGltfRead& r);

    // The object made for node i (nodes outside the scene have none).
    void setNode(size_t i, Sp<VoObject> p) { m_nodes[i] = std::move(p); }
    // A node whose mesh moves: each part is one of its primitives with the
    // device mesh it feeds.
    struct TPart {
        CDeformer m_deformer;
        Sp<CRenderAdp::CDynMeshAdp> m_pAdp;
    };
    // skin: the node's skin (K_none: only morph targets move it).
    void addDeformed(size_t node, size_t skin, std::vector<TPart>&& parts);

    size_t animNum() const { return m_anims.size(); }
    const TAnimRead& anim(size_t i) const { return m_anims[i]; }
    // The pose of animation i at t (clamped to 0 .. duration).
    void setTime(size_t i, float t);
    // Animation i from 0; advance() moves it on.
    void play(size_t i, bool isLoop);
    // The playing animations dt seconds on; one that ends without looping
    // keeps its last pose and stops.
    void advance(float dt);
    // The moving meshes from the nodes' present pose and weights.
    void refresh();

private:
    struct TPlay {
        bool m_isOn = false;
        bool m_isLoop = false;
        float m_t = 0.0f;
    };
    struct TDeformed {
        size_t m_node = 0;
        size_t m_skin = K_none;
        std::vector<float> m_weights;
        std::vector<TPart> m_parts;
    };
    void apply(size_t i, float t);
    void worldMats();
    void worldFrom(size_t n, const TMat4& parent);
    void jointMats(const TDeformed& d);

    std::vector<Sp<VoObject>> m_nodes;
    std::vector<std::vector<size_t>> m_children;
    std::vector<size_t> m_roots;
    std::vector<std::vector<float>> m_nodeWeights; // rest weights per node
    std::vector<TAnimRead> m_anims;
    std::vector<TSkinRead> m_skins;
    std::vector<TPlay> m_play;
    std::vector<TDeformed> m_deformed;
    std::vector<size_t> m_deformedOf; // per node: index into m_deformed, or K_none
    std::vector<TMat4> m_world;       // per node, relative to the root object
    std::vector<TMat4> m_joints;      // scratch: the skin's joint matrices
    std::vector<float> m_value;       // scratch: a sampled value
};

// The root object of a glTF scene: its update(deltaT) moves the playing
// animations on.
class CGltfRootObj : public VoObject {
public:
    explicit CGltfRootObj(Sp<CAnimPlayer> pPlayer) : m_pPlayer(std::move(pPlayer)) {}
    void update(float deltaT) override
    {
        VoObject::update(deltaT);
        m_pPlayer->advance(deltaT);
    }

private:
    Sp<CAnimPlayer> m_pPlayer;
};

} // namespace gltf
} // namespace Vo3d
