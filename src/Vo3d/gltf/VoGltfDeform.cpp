// CPU skinning and morphing of a primitive's vertices.
#include "VoGltfDeform.h"

#include <cmath>

namespace Vo3d {
namespace gltf {

namespace {

// Poses a primitive's vertices on the CPU from rest data that several nodes can share.
// makeDeformSource() fixes the layout once: the file's vertices when normals match them one to
// one, otherwise a separate vertex per face corner. Each CDeformer holds its own positions and
// normals, and run() starts them from rest, adds morphs, applies joints and finally settles the
// normals. In the corner layout, m_src leads from each vertex back to the one the file's
// deformation data describes.
TVec3 unitOr(const TVec3& n, const TVec3& dflt)
{
    const float len2 = glm::dot(n, n);
    return len2 > 0.0f ? n * (1.0f / std::sqrt(len2)) : dflt;
}

// Whether every corner reads its normal at its position's index.
bool hasVertexNormals(const TMeshData& base)
{
    if (base.m_normals.size() != base.m_verts.size())
        return false;
    for (const TMeshData::TFaceIdx& f : base.m_faces.getAry())
        for (int k = 0; k < 3; k++)
            if (f.m_verts[k].m_ni != f.m_verts[k].m_vi)
                return false;
    return true;
}

// An index past the end, as for a missing normal or coordinate, gives the default.
template <class T> T itemOr(const vector<T>& a, size_t i, const T& dflt) { return i < a.size() ? a[i] : dflt; }

} // namespace

std::shared_ptr<const TDeformSource> makeDeformSource(const TMeshData& base, TDeformRead&& deform)
{
    auto p = std::make_shared<TDeformSource>();
    TDynMeshData& rest = p->m_rest;
    rest.m_sName = base.m_sName;
    const vector<TVec3>& verts = base.m_verts.getAry();
    const vector<TVec2>& texs = base.m_texCords.getAry();
    const vector<TMeshData::TFaceIdx>& faces = base.m_faces.getAry();
    p->m_isFlat = !hasVertexNormals(base);
    if (!p->m_isFlat) {
        // Vertices keep their order here, so m_src stays empty and an index serves both the rest
        // data and the deformation.
        rest.m_pos = verts;
        rest.m_norm = base.m_normals.getAry();
        // Coordinates are filled up to one per vertex, with zeros where the list is short, so the
        // arrays stay in step.
        if (!texs.empty())
            for (size_t i = 0; i < verts.size(); i++)
                rest.m_tex.push_back(itemOr(texs, i, TVec2(0.0f)));
        rest.m_idx.reserve(faces.size() * 3);
        for (const TMeshData::TFaceIdx& f : faces)
            for (int k = 0; k < 3; k++)
                rest.m_idx.push_back((uint32_t)f.m_verts[k].m_vi);
    } else {
        // A vertex per corner; normals follow the moved triangles.
        for (const TMeshData::TFaceIdx& f : faces)
            for (int k = 0; k < 3; k++) {
                const size_t v = f.m_verts[k].m_vi;
                p->m_src.push_back((uint32_t)v);
                // Taken before the position is added, so it is this corner's own index. A first
                // face of vertices 2, 0, 1 gives m_src 2, 0, 1 and m_idx 0, 1, 2.
                rest.m_idx.push_back((uint32_t)rest.m_pos.size());
                rest.m_pos.push_back(itemOr(verts, v, TVec3(0.0f)));
                rest.m_norm.push_back(itemOr(base.m_normals.getAry(), f.m_verts[k].m_ni, TVec3(0.0f, 0.0f, 1.0f)));
                if (!texs.empty())
                    rest.m_tex.push_back(itemOr(texs, f.m_verts[k].m_ti, TVec2(0.0f)));
            }
    }
    p->m_deform = std::move(deform);
    return p;
}

// m_pSrc is declared first and so initialised first; the other two must read from it, because the
// parameter has been moved from by then.
CDeformer::CDeformer(std::shared_ptr<const TDeformSource> pSrc)
    : m_pSrc(std::move(pSrc)), m_pos(m_pSrc->m_rest.m_pos), m_norm(m_pSrc->m_rest.m_norm)
{
}

void CDeformer::run(const std::vector<float>& weights, const std::vector<TMat4>& joints)
{
    morph(weights);
    if (!joints.empty() && m_pSrc->m_deform.isSkinned())
        skin(joints);
    if (m_pSrc->m_isFlat)
        flatNormals();
    else
        for (TVec3& n : m_norm)
            n = unitOr(n, TVec3(0.0f, 0.0f, 1.0f));
}

void CDeformer::morph(const std::vector<float>& weights)
{
    const TDeformSource& src = *m_pSrc;
    // Each run starts again from rest; otherwise the displacements of successive poses would add
    // up.
    m_pos = src.m_rest.m_pos;
    m_norm = src.m_rest.m_norm;
    const size_t n = m_pos.size();
    for (size_t t = 0; t < src.m_deform.m_dPos.size(); t++) {
        const float w = t < weights.size() ? weights[t] : 0.0f;
        if (w == 0.0f)
            continue;
        const std::vector<TVec3>& dPos = src.m_deform.m_dPos[t];
        const bool hasNorm = t < src.m_deform.m_dNorm.size() && !src.m_deform.m_dNorm[t].empty();
        for (size_t i = 0; i < n; i++) {
            // Displacements are stored per vertex of the file, so corners split from one vertex
            // read the same entry and move together.
            const size_t s = src.m_src.empty() ? i : src.m_src[i];
            m_pos[i] += w * dPos[s];
            if (hasNorm)
                m_norm[i] += w * src.m_deform.m_dNorm[t][s];
        }
    }
}

// Linear blend skinning; the joints' columns are blended, then applied.
void CDeformer::skin(const std::vector<TMat4>& joints)
{
    const TDeformSource& src = *m_pSrc;
    const uint16_t* pJoint = src.m_deform.m_joints.data();
    const float* pWeight = src.m_deform.m_weights.data();
    for (size_t i = 0; i < m_pos.size(); i++) {
        const size_t s = src.m_src.empty() ? i : src.m_src[i];
        TVec3 c0(0.0f), c1(0.0f), c2(0.0f), c3(0.0f);
        for (size_t k = 0; k < 4; k++) {
            // Each vertex has four joint and weight slots in a row: slot 2 of vertex 3 is entry
            // 14.
            const float w = pWeight[4 * s + k];
            if (w == 0.0f)
                continue;
            // joints must reach every index that carries a weight; there is no range check here.
            const TMat4& J = joints[pJoint[4 * s + k]];
            c0 += w * TVec3(J[0]);
            c1 += w * TVec3(J[1]);
            c2 += w * TVec3(J[2]);
            c3 += w * TVec3(J[3]);
        }
        // Both are copied because the results overwrite them. The normal leaves out c3, since a
        // translation must not turn a direction. Two joints of weight 0.5 that shift x by 2 and 4
        // give c3.x = 3.
        const TVec3 p = m_pos[i], n = m_norm[i];
        m_pos[i] = c0 * p.x + c1 * p.y + c2 * p.z + c3;
        m_norm[i] = c0 * n.x + c1 * n.y + c2 * n.z;
    }
}

void CDeformer::flatNormals()
{
    // Relies on the corner layout, where every three vertices in order form a triangle. Writing
    // the test as c + 2 < size avoids the unsigned wrap that size - 2 would give for an empty
    // list. A triangle with no area gets the +z normal.
    for (size_t c = 0; c + 2 < m_pos.size(); c += 3) {
        const TVec3 n = unitOr(glm::cross(m_pos[c + 1] - m_pos[c], m_pos[c + 2] - m_pos[c]), TVec3(0.0f, 0.0f, 1.0f));
        m_norm[c] = m_norm[c + 1] = m_norm[c + 2] = n;
    }
}

} // namespace gltf
} // namespace Vo3d
