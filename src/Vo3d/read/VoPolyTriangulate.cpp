// Ear clipping of polygon faces (see VoPolyTriangulate.h).
#include "VoPolyTriangulate.h"

#include "Vo3d/VoFinite.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace Vo3d {

namespace {

const double K_offPlaneTolerance = 0.01; // of the polygon's size

// Twice the signed area of the triangle a, b, c (positive: counter-clockwise).
inline double cross2(const glm::dvec2& a, const glm::dvec2& b, const glm::dvec2& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// A unit vector at right angles to the unit vector n.
glm::dvec3 perpendicular(const glm::dvec3& n)
{
    const glm::dvec3 axis = std::fabs(n.x) < 0.6 ? glm::dvec3(1, 0, 0) : glm::dvec3(0, 1, 0);
    return glm::normalize(glm::cross(n, axis));
}

} // namespace

TVec3 CPolyTriangulator::newellNormal(const TVec3* pts, size_t n)
{
    glm::dvec3 s(0.0);
    for (size_t i = 0; i < n; i++) {
        const glm::dvec3 a(pts[i]);
        const glm::dvec3 b(pts[i + 1 < n ? i + 1 : 0]);
        s.x += (a.y - b.y) * (a.z + b.z);
        s.y += (a.z - b.z) * (a.x + b.x);
        s.z += (a.x - b.x) * (a.y + b.y);
    }
    return TVec3(s);
}

void CPolyTriangulator::fan(size_t n, std::vector<TTri>& tris)
{
    tris.clear();
    for (size_t i = 1; i + 1 < n; i++)
        tris.push_back(TTri{0, (uint32_t)i, (uint32_t)(i + 1)});
}

void CPolyTriangulator::run(const TVec3* pts, size_t n, std::vector<TTri>& tris)
{
    tris.clear();
    m_hasUsedFan = false;
    if (n < 3)
        return;
    if (n == 3) {
        tris.push_back(TTri{0, 1, 2});
        return;
    }
    m_hasUsedFan = true; // until the polygon has been clipped
    if (n > K_maxEarCorners || !std::all_of(pts, pts + n, [](const TVec3& p) { return isFinite(p); })) {
        fan(n, tris);
        return;
    }
    // The plane: Newell's normal through the first corner.
    const glm::dvec3 nrm(newellNormal(pts, n));
    const double len = glm::length(nrm);
    glm::dvec3 vMin(pts[0]), vMax(pts[0]);
    for (size_t i = 1; i < n; i++) {
        vMin = glm::min(vMin, glm::dvec3(pts[i]));
        vMax = glm::max(vMax, glm::dvec3(pts[i]));
    }
    const double size = glm::length(vMax - vMin);
    // No area worth the name (also catches an overflowed normal).
    if (!std::isfinite(len) || !(len > size * size * 1e-12)) {
        fan(n, tris);
        return;
    }
    const glm::dvec3 w = nrm / len;
    const glm::dvec3 u = perpendicular(w);
    const glm::dvec3 v = glm::cross(w, u); // u, v, w right-handed: the polygon turns counter-clockwise in (u, v)
    const glm::dvec3 o(pts[0]);
    m_pt2.resize(n);
    for (size_t i = 0; i < n; i++) {
        const glm::dvec3 d = glm::dvec3(pts[i]) - o;
        if (std::fabs(glm::dot(d, w)) > size * K_offPlaneTolerance) {
            fan(n, tris);
            return;
        }
        m_pt2[i] = glm::dvec2(glm::dot(d, u), glm::dot(d, v));
    }
    m_eps = size * size * 1e-12;
    if (crossesItself() || !clipEars(tris)) {
        fan(n, tris);
        return;
    }
    m_hasUsedFan = false;
}

bool CPolyTriangulator::crossesItself() const
{
    const size_t n = m_pt2.size();
    for (size_t i = 0; i < n; i++) {
        const glm::dvec2 &a = m_pt2[i], &b = m_pt2[(i + 1) % n];
        // Edges that share a corner with edge i cannot cross it properly.
        for (size_t j = i + 2; j < n; j++) {
            if (i == 0 && j == n - 1)
                continue;
            const glm::dvec2 &c = m_pt2[j], &d = m_pt2[(j + 1) % n];
            const double abc = cross2(a, b, c), abd = cross2(a, b, d);
            const double cda = cross2(c, d, a), cdb = cross2(c, d, b);
            if (((abc > m_eps && abd < -m_eps) || (abc < -m_eps && abd > m_eps)) &&
                ((cda > m_eps && cdb < -m_eps) || (cda < -m_eps && cdb > m_eps)))
                return true;
        }
    }
    return false;
}

bool CPolyTriangulator::isEar(uint32_t i, bool isFlat) const
{
    const uint32_t iA = m_prev[i], iC = m_next[i];
    const glm::dvec2 &a = m_pt2[iA], &b = m_pt2[i], &c = m_pt2[iC];
    const double area = cross2(a, b, c);
    if (isFlat)
        return std::fabs(area) <= m_eps;
    if (area <= m_eps)
        return false;
    for (uint32_t j = m_next[iC]; j != iA; j = m_next[j]) {
        const glm::dvec2& p = m_pt2[j];
        if (p == a || p == b || p == c)
            continue; // a corner repeated at the same place (bridged holes) does not block
        if (cross2(a, b, p) >= 0.0 && cross2(b, c, p) >= 0.0 && cross2(c, a, p) >= 0.0)
            return false;
    }
    return true;
}

bool CPolyTriangulator::clipEars(std::vector<TTri>& tris)
{
    const uint32_t n = (uint32_t)m_pt2.size();
    m_prev.resize(n);
    m_next.resize(n);
    m_isEar.resize(n);
    for (uint32_t i = 0; i < n; i++) {
        m_prev[i] = (i + n - 1) % n;
        m_next[i] = (i + 1) % n;
    }
    for (uint32_t i = 0; i < n; i++)
        m_isEar[i] = isEar(i, false);
    uint32_t cur = 0;
    for (uint32_t left = n; left > 3; left--) {
        // The next ear from cur on; else a straight corner; else the
        // polygon crosses itself.
        uint32_t i = cur, steps = 0;
        while (!m_isEar[i] && steps++ < left)
            i = m_next[i];
        if (!m_isEar[i]) {
            for (steps = 0; !isEar(i, true) && steps < left; steps++)
                i = m_next[i];
            if (steps == left)
                return false;
        }
        const uint32_t iA = m_prev[i], iC = m_next[i];
        tris.push_back(TTri{iA, i, iC});
        m_next[iA] = iC;
        m_prev[iC] = iA;
        m_isEar[iA] = isEar(iA, false);
        m_isEar[iC] = isEar(iC, false);
        cur = iC;
    }
    tris.push_back(TTri{m_prev[cur], cur, m_next[cur]});
    return true;
}

} // namespace Vo3d
