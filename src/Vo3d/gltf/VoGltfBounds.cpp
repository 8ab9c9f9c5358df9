// Scene bounds: each mesh's own box, its eight corners carried through the
// world transforms of the nodes that show it.
#include "VoGltfBounds.h"

#include <glm/gtc/matrix_transform.hpp>

namespace Vo3d {
namespace gltf {

namespace {

// Boxes each mesh once in its own space, then walks the node tree from the roots and merges the
// eight transformed corners of each shown mesh into one world box. findBounds() drives the walk
// and stores the result in the read; nodeMatrix() gives each node's local matrix. An unset box
// takes its first point as both corners, so its initial zeros are not counted as a point.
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

// Positions that no face uses do not widen the box, and a mesh without usable corners gives an
// unset one.
TBox meshBox(const TMeshRead& m)
{
    TBox b;
    for (const TPrimRead& p : m.m_prims)
        for (const TMeshData::TFaceIdx& f : p.m_mesh.m_faces.getAry())
            for (int k = 0; k < 3; k++)
                if (f.m_verts[k].m_vi < p.m_mesh.m_verts.size())
                    b.add(p.m_mesh.m_verts.getAry()[f.m_verts[k].m_vi]);
    return b;
}

void addNode(const TGltfRead& r, const std::vector<TBox>& meshBoxes, size_t i, const TMat4& parent, TBox& out)
{
    const TNodeRead& n = r.m_nodes[i];
    const TMat4 world = parent * nodeMatrix(n);
    if (n.m_mesh != K_none && meshBoxes[n.m_mesh].m_isSet) {
        const TBox& b = meshBoxes[n.m_mesh];
        for (int c = 0; c < 8; c++) {
            // Bits 0, 1 and 2 of c choose max over min for x, y and z: c = 5 (binary 101) gives
            // max x, min y, max z.
            const TVec3 corner((c & 1) ? b.m_max.x : b.m_min.x, (c & 2) ? b.m_max.y : b.m_min.y,
                               (c & 4) ? b.m_max.z : b.m_min.z);
            out.add(TVec3(world * TVec4(corner, 1.0f)));
        }
    }
    for (size_t c : n.m_children)
        addNode(r, meshBoxes, c, world, out);
}

} // namespace

TMat4 nodeMatrix(const TNodeRead& n)
{
    return glm::translate(TMat4(1.0f), n.m_pos) * glm::mat4_cast(n.m_quat) * glm::scale(TMat4(1.0f), n.m_scale);
}

void findBounds(TGltfRead& r)
{
    std::vector<TBox> meshBoxes;
    meshBoxes.reserve(r.m_meshes.size());
    for (const TMeshRead& m : r.m_meshes)
        meshBoxes.push_back(meshBox(m));
    TBox box;
    for (size_t i : r.m_roots)
        addNode(r, meshBoxes, i, TMat4(1.0f), box);
    r.m_boundsMin = box.m_min;
    r.m_boundsMax = box.m_max;
    // When no mesh is shown, this is false and both corners are zero.
    r.m_hasBounds = box.m_isSet;
}

} // namespace gltf
} // namespace Vo3d
