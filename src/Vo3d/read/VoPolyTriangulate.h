// Triangulation of one polygon face of a model file.
//
// Ear clipping in the polygon's own plane: the plane follows Newell's
// normal, the corners are projected onto it, and ears are cut one by one,
// so convex and concave polygons alike come out as triangles that cover the
// polygon once, without overlaps or holes, in the polygon's own winding.
// A polygon that cannot be clipped that way falls back to a fan around its
// first corner: a degenerate one (no area, repeated corners only), one with
// non-finite coordinates, one whose corners lie off its plane by more than
// 1 % of its size, a self-crossing one, or one with more than
// K_maxEarCorners corners (ear clipping is quadratic; a hostile file must
// not make loading crawl). The result never has more than n - 2 triangles
// and never refers to a corner outside 0..n-1.
#pragma once

#include <Vo3d.h>

#include <glm/vec2.hpp>

#include <array>
#include <cstdint>
#include <vector>

namespace Vo3d {

class CPolyTriangulator {
public:
    using TTri = std::array<uint32_t, 3>; // corner numbers of the polygon

    static const size_t K_maxEarCorners = 256;

    // Triangles of the polygon pts[0..n) (corner numbers), appended to tris
    // after it is cleared. Fewer than three corners give none.
    void run(const TVec3* pts, size_t n, std::vector<TTri>& tris);
    // Whether the last run() had to fall back to a fan.
    bool hasUsedFan() const { return m_hasUsedFan; }
    // The polygon's normal by Newell's method, not normalised: its length is
    // twice the area of a planar polygon. Zero for a degenerate one.
    static TVec3 newellNormal(const TVec3* pts, size_t n);

private:
    bool clipEars(std::vector<TTri>& tris);
    // Whether two edges that share no corner cross each other.
    bool crossesItself() const;
    // Whether corner i can be cut: convex and no other corner in its
    // triangle; or, with isFlat, a straight corner (it adds no area).
    bool isEar(uint32_t i, bool isFlat) const;
    double m_eps = 0.0; // twice the area below which a corner counts as straight
    static void fan(size_t n, std::vector<TTri>& tris);

    // Working state of one run, kept so that its memory is reused.
    std::vector<glm::dvec2> m_pt2;  // corners in the plane
    // The corners not cut yet, as a ring: their neighbours, and whether
    // each is an ear (kept up to date for the two neighbours of each cut,
    // so the whole clipping takes O(n^2) steps).
    std::vector<uint32_t> m_prev, m_next;
    std::vector<char> m_isEar;
    bool m_hasUsedFan = false;
};

} // namespace Vo3d
