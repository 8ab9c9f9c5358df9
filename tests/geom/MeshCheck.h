// Geometric checks on generated meshes: triangle orientation against the
// stored normals, closedness, index ranges, and face comparison.
#pragma once

#include <Vo3d.h>

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace geomtest {

using Vo3d::TMeshData;
using Vo3d::TVec2;
using Vo3d::TVec3;
typedef TMeshData::TFaceIdx TFaceIdx;
typedef TFaceIdx::TVertIdx TVertIdx;

inline TVec3 vertOf(const TMeshData& m, const TVertIdx& c) { return m.m_verts.getAry().at(c.m_vi); }
inline TVec3 normOf(const TMeshData& m, const TVertIdx& c) { return m.m_normals.getAry().at(c.m_ni); }

// Unnormalised normal of face f from its corner order (right-hand rule).
inline TVec3 faceCross(const TMeshData& m, const TFaceIdx& f)
{
    const TVec3 a = vertOf(m, f.m_verts[0]), b = vertOf(m, f.m_verts[1]), c = vertOf(m, f.m_verts[2]);
    return glm::cross(b - a, c - a);
}

// Every corner index of every face refers to an element of its array.
inline ::testing::AssertionResult indicesInRange(const TMeshData& m)
{
    const auto& faces = m.m_faces.getAry();
    for (size_t i = 0; i < faces.size(); i++)
        for (int k = 0; k < 3; k++) {
            const TVertIdx& c = faces[i].m_verts[k];
            if (c.m_vi >= m.m_verts.size() || c.m_ti >= m.m_texCords.size() || c.m_ni >= m.m_normals.size())
                return ::testing::AssertionFailure() << "face " << i << " corner " << k << " out of range";
        }
    return ::testing::AssertionSuccess();
}

struct TWindingStat {
    size_t m_agree = 0;      // face normal on the side of the stored normals
    size_t m_disagree = 0;   // face normal against the stored normals
    size_t m_degenerate = 0; // no area
    size_t m_outwardMismatch = 0; // orientation differs from "away from centre"
};

// Compares each triangle's orientation with the mean of its corner normals
// and, for a convex shape around centre, with the direction away from it.
inline TWindingStat windingStat(const TMeshData& m, const TVec3& centre, float minArea2 = 1e-5f)
{
    TWindingStat st;
    for (const TFaceIdx& f : m.m_faces.getAry()) {
        const TVec3 fn = faceCross(m, f);
        if (glm::length(fn) <= minArea2) { // twice the area
            st.m_degenerate++;
            continue;
        }
        const TVec3 nSum = normOf(m, f.m_verts[0]) + normOf(m, f.m_verts[1]) + normOf(m, f.m_verts[2]);
        const bool agrees = glm::dot(fn, nSum) > 0.0f;
        (agrees ? st.m_agree : st.m_disagree)++;
        const TVec3 mid = (vertOf(m, f.m_verts[0]) + vertOf(m, f.m_verts[1]) + vertOf(m, f.m_verts[2])) / 3.0f;
        if ((glm::dot(fn, mid - centre) > 0.0f) != agrees)
            st.m_outwardMismatch++;
    }
    return st;
}

// Closed and consistently oriented: every directed edge (by position, bit
// for bit) occurs exactly once and its reverse exactly once.
inline ::testing::AssertionResult isClosedSurface(const TMeshData& m)
{
    typedef std::array<float, 6> TEdge;
    std::map<TEdge, int> edges;
    for (const TFaceIdx& f : m.m_faces.getAry())
        for (int k = 0; k < 3; k++) {
            const TVec3 a = vertOf(m, f.m_verts[k]), b = vertOf(m, f.m_verts[(k + 1) % 3]);
            edges[TEdge{a.x, a.y, a.z, b.x, b.y, b.z}]++;
        }
    for (const auto& e : edges) {
        const TEdge& d = e.first;
        const auto it = edges.find(TEdge{d[3], d[4], d[5], d[0], d[1], d[2]});
        if (e.second != 1 || it == edges.end() || it->second != 1)
            return ::testing::AssertionFailure() << "edge (" << d[0] << "," << d[1] << "," << d[2] << ")->(" << d[3]
                                                 << "," << d[4] << "," << d[5] << ") used " << e.second
                                                 << " times, reverse " << (it == edges.end() ? 0 : it->second);
    }
    return ::testing::AssertionSuccess();
}

// Text form of a face's four corners, "vi/ti/ni vi/ti/ni vi/ti/ni vi/ti/ni".
inline std::string faceStr(const TFaceIdx& f)
{
    std::string s;
    for (int k = 0; k < 4; k++) {
        const TVertIdx& c = f.m_verts[k];
        s += (k ? " " : "") + std::to_string(c.m_vi) + "/" + std::to_string(c.m_ti) + "/" + std::to_string(c.m_ni);
    }
    return s;
}

// faceStr of every face, in order.
inline std::vector<std::string> faceStrs(const TMeshData& m)
{
    std::vector<std::string> v;
    for (const TFaceIdx& f : m.m_faces.getAry())
        v.push_back(faceStr(f));
    return v;
}

// A face whose corner k uses index i_k in all three arrays, corner 3 zero.
inline TFaceIdx triSame(size_t i0, size_t i1, size_t i2)
{
    TFaceIdx f;
    f.m_verts[0] = TVertIdx(i0, i0, i0);
    f.m_verts[1] = TVertIdx(i1, i1, i1);
    f.m_verts[2] = TVertIdx(i2, i2, i2);
    return f;
}

} // namespace geomtest
