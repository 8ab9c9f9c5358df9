// Reading what moves a glTF scene: animation keys, skins' inverse bind
// matrices, and per primitive the joints, weights and morph displacements
// of its vertices. Checked as they are read: key times finite, at least 0
// and rising; joint indices within the skins that use them; every morph
// and skinning attribute as long as POSITION.
#pragma once

#include "VoGltfBuffers.h"

namespace Vo3d {
namespace gltf {

struct TSamplerRead {
    TE_interp m_interp = TE_interp::Linear;
    size_t m_width = 0;         // values per key (3 translation or scale, 4 rotation x y z w, n weights)
    std::vector<float> m_times; // rising
    // m_width values per key; for Cubic in-tangent, value, out-tangent per key.
    std::vector<float> m_values;
};

struct TChannelRead {
    size_t m_sampler = 0;
    size_t m_node = 0;
    TE_path m_path = TE_path::Translation;
};

struct TAnimRead {
    string m_sName;
    float m_duration = 0.0f; // the largest key time of its channels
    std::vector<TSamplerRead> m_samplers;
    std::vector<TChannelRead> m_channels; // channels on nodes only
};

struct TSkinRead {
    std::vector<size_t> m_joints;
    std::vector<TMat4> m_ibms; // one per joint
};

// How a primitive's vertices move (empty vectors: not that way).
struct TDeformRead {
    std::vector<uint16_t> m_joints; // 4 per vertex, into the skin's joints
    std::vector<float> m_weights;   // 4 per vertex, summing to 1 (or all 0)
    std::vector<std::vector<TVec3>> m_dPos, m_dNorm; // per morph target (m_dNorm[i] empty: none)

    bool isSkinned() const { return !m_joints.empty(); }
    bool isMorphed() const { return !m_dPos.empty(); }
};

bool readAnimations(const TDoc& doc, const CBufferStore& bufs, std::vector<TAnimRead>& out, TFault& fault);
bool readSkins(const TDoc& doc, const CBufferStore& bufs, std::vector<TSkinRead>& out, TFault& fault);
// The joints of skin s used by scene nodes are in the scene (isNodeIn).
bool checkSkinJoints(const TDoc& doc, size_t s, const std::vector<bool>& isNodeIn, TFault& fault);
// Primitive p of mesh m: morph displacements, and joints and weights when
// jointNum > 0 (the fewest joints of the skins showing the mesh; every
// joint index must be below it).
bool readDeform(const TDoc& doc, const CBufferStore& bufs, size_t m, size_t p, size_t jointNum, TDeformRead& out,
                TFault& fault);
// The bytes readAnimations and readSkins hold at most, from the counts
// alone (a file of small JSON asking for huge key arrays is refused on it).
uint64_t animBytes(const TDoc& doc);
// The bytes readDeform holds for the primitive, from the counts alone.
uint64_t deformBytes(const TDoc& doc, const TPrimitive& prim, bool isSkinned);

} // namespace gltf
} // namespace Vo3d
