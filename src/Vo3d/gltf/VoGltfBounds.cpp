// Scene bounds: each mesh's own box, its eight corners carried through the
// world transforms of the nodes that show it.
#include "VoGltfBounds.h"

#include <glm/gtc/matrix_transform.hpp>

namespace Vo3d {
namespace gltf {

namespace {

// The zero corners mean nothing until m_isSet: the first point replaces them, so a box far from
// the origin does not stretch back to it.
struct TBox {
    TVec3 m_min = TVec3(0.0f), m_max = TVec3(0.0f);
    bool m_isSet = false;
    void add(const TVec3& v)
    {
        m_min = m_isSet ? glm::min(m_min, v) : v;
        m_max = m_isSet ? glm::max(m_max, v) : v;
        m_isSet = true;
    }
};

// Recurses with no visited check, so the children must form a tree: a cycle would never end.
void addNode(const TGltfRead& r, size_t i, const TMat4& parent, TBox& out)
{
    const TNodeRead& n = r.m_nodes[i];
    const TMat4 world = parent * nodeMatrix(n);
    if (n.m_mesh != K_none && r.m_meshes[n.m_mesh].m_hasBox) {
        const TMeshRead& m = r.m_meshes[n.m_mesh];
        // Bits 0, 1 and 2 of c pick the maximum of x, y and z: c = 5 gives max x, min y, max z.
        // All eight are needed since a rotation can make any corner the outermost; the result may
        // be looser than the mesh itself.
        for (int c = 0; c < 8; c++) {
            const TVec3 corner((c & 1) ? m.m_boxMax.x : m.m_boxMin.x, (c & 2) ? m.m_boxMax.y : m.m_boxMin.y,
                               (c & 4) ? m.m_boxMax.z : m.m_boxMin.z);
            out.add(TVec3(world * TVec4(corner, 1.0f)));
        }
    }
    for (size_t c : n.m_children)
        addNode(r, c, world, out);
}

} // namespace

TMat4 nodeMatrix(const TNodeRead& n)
{
    // Applied to a point right to left: scale, rotation, then translation.
    return glm::translate(TMat4(1.0f), n.m_pos) * glm::mat4_cast(n.m_quat) * glm::scale(TMat4(1.0f), n.m_scale);
}

void meshBounds(TMeshRead& m)
{
    TBox b;
    for (const TPrimRead& p : m.m_prims) {
        const std::vector<TVec3>& verts = p.m_mesh.m_verts.getAry();
        for (const TMeshData::TFaceIdx& f : p.m_mesh.m_faces.getAry())
            for (int k = 0; k < 3; k++)
                if (f.m_verts[k].m_vi < verts.size())
                    b.add(verts[f.m_verts[k].m_vi]);
    }
    m.m_boxMin = b.m_min;
    m.m_boxMax = b.m_max;
    m.m_hasBox = b.m_isSet;
}

void findBounds(TGltfRead& r)
{
    TBox box;
    for (size_t i : r.m_roots)
        addNode(r, i, TMat4(1.0f), box);
    r.m_boundsMin = box.m_min;
    r.m_boundsMax = box.m_max;
    r.m_hasBounds = box.m_isSet;
}

} // namespace gltf
} // namespace Vo3d
