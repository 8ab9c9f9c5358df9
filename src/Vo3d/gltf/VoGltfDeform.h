// Skinning and morphing on the CPU: a primitive's vertices moved by its
// morph targets' weights and its skin's joint matrices, ready for a
// dynamic device mesh (CRenderAdp::CDynMeshAdp).
//
// Order per vertex: morph displacements are added to the rest position
// and normal, then the blend of the joint matrices (weights summing to 1)
// moves both; normals are renormalised. The normal goes through the
// blended matrix itself (exact for rotations and uniform scales, the
// usual approximation otherwise). A primitive with flat normals (none in
// the file) has a vertex per corner and its normals are worked out again
// from the moved triangles.
#pragma once

#include "VoGltfAnimRead.h"

#include <memory>

namespace Vo3d {
namespace gltf {

// What every node showing a primitive shares: its rest vertices and how
// they move.
struct TDeformSource {
    TDynMeshData m_rest;
    std::vector<uint32_t> m_src; // per vertex its vertex in m_deform (empty: the same one)
    bool m_isFlat = false;
    TDeformRead m_deform;
};

// base: the primitive's mesh as read (faces index positions, coordinates
// and normals alike, or flat normals).
std::shared_ptr<const TDeformSource> makeDeformSource(const TMeshData& base, TDeformRead&& deform);

class CDeformer {
public:
    explicit CDeformer(std::shared_ptr<const TDeformSource> pSrc);
    const TDynMeshData& rest() const { return m_pSrc->m_rest; }
    // weights: one per morph target (missing ones count 0); joints: the
    // skin's joint matrices, in the mesh's space (empty: not skinned).
    void run(const std::vector<float>& weights, const std::vector<TMat4>& joints);
    const std::vector<TVec3>& pos() const { return m_pos; }
    const std::vector<TVec3>& norm() const { return m_norm; }

private:
    void morph(const std::vector<float>& weights);
    void skin(const std::vector<TMat4>& joints);
    void flatNormals();

    std::shared_ptr<const TDeformSource> m_pSrc;
    std::vector<TVec3> m_pos, m_norm;
};

} // namespace gltf
} // namespace Vo3d
