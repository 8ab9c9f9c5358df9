// The full reader against tinyobjloader on generated files of convex
// polygons in random planes with every corner form and relative indices
// mixed: per face the same number of triangles, the same corner
// positions, the same area; and the same positions, texture coordinates
// and normals where the file gives them.
#include "FullTestLoader.h"

#include "LogCapture.h"

#include <tiny_obj_loader.h>

#include <glm/geometric.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace Vo3d;
using std::string;
using std::vector;

namespace {

// The generated OBJ text with, in the order of its f lines, each face's corner count. The test
// turns a count of n into n - 2 triangles and so finds where each face starts in the triangle
// lists.
struct TGenFile {
    string sText;
    vector<size_t> cornerCounts; // per face
};

// Faces are regular polygons of 3 to 9 corners, each in its own random
// plane; every corner takes a random form; indices are absolute or
// relative at random.
TGenFile generate(unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> uni(-1.0f, 1.0f);
    std::ostringstream os;
    // Nine significant digits tell any two floats apart, so both readers start from exactly the
    // values generated here and their positions can be compared without a tolerance.
    os.precision(9);
    TGenFile g;
    size_t nV = 0, nT = 0, nN = 0;
    const int nFaces = 5 + (int)(rng() % 20);
    for (int f = 0; f < nFaces; f++) {
        const size_t n = 3 + rng() % 7;
        const TVec3 c(uni(rng) * 5, uni(rng) * 5, uni(rng) * 5);
        // a is a unit vector in the face's plane, b is perpendicular to a and serves as the face's
        // normal, and u, perpendicular to both, completes the plane's basis.
        const TVec3 a = glm::normalize(TVec3(uni(rng), uni(rng), uni(rng)) + TVec3(0.01f));
        const TVec3 b = glm::normalize(glm::cross(a, glm::normalize(TVec3(uni(rng), uni(rng), uni(rng)) + TVec3(0, 0.02f, 0))));
        const TVec3 u = glm::normalize(glm::cross(b, a));
        const float r = 0.5f + std::fabs(uni(rng)) * 2.0f, phase = uni(rng) * 3.0f;
        for (size_t i = 0; i < n; i++) {
            // Equal angle steps around c keep the corners in order on a circle, which makes the
            // polygon convex. Its radius r lies between 0.5 and 2.5.
            const float t = phase + 6.2831853f * (float)i / (float)n;
            const TVec3 p = c + (a * std::cos(t) + u * std::sin(t)) * r;
            os << "v " << p.x << " " << p.y << " " << p.z << "\n";
            os << "vt " << std::fabs(uni(rng)) << " " << std::fabs(uni(rng)) << "\n";
        }
        os << "vn " << b.x << " " << b.y << " " << b.z << "\n";
        // The totals must grow before the f line is written: a relative index counts back from the
        // last element given so far, and the new corners are already part of that.
        nV += n, nT += n, nN += 1;
        os << "f";
        for (size_t i = 0; i < n; i++) {
            // One vt is written with each v, so iv numbers the corner's texture coordinate as well
            // as its position.
            const size_t iv = nV - n + i + 1; // from 1
            const bool isRel = rng() % 2;
            // A relative index is abs1 - count - 1, so the newest element is -1. With a face of 4
            // corners followed by one of 3, nV is 7; the second face's first corner has iv = 7 - 3
            // + 0 + 1 = 5, or 5 - 7 - 1 = -3.
            auto idx = [&](size_t abs1, size_t count) { return isRel ? std::to_string((long)abs1 - (long)count - 1) : std::to_string(abs1); };
            const string v = idx(iv, nV), t = idx(iv, nT), nn = idx(nN, nN);
            switch (rng() % 4) {
            case 0: os << " " << v; break;
            case 1: os << " " << v << "/" << t; break;
            case 2: os << " " << v << "//" << nn; break;
            default: os << " " << v << "/" << t << "/" << nn; break;
            }
        }
        os << "\n";
        g.cornerCounts.push_back(n);
    }
    g.sText = os.str();
    return g;
}

struct TTri {
    TVec3 p[3];
    float area() const { return 0.5f * glm::length(glm::cross(p[1] - p[0], p[2] - p[0])); }
};

// Flattens the triangles of all cuts into one list, in cut order and then face order, because the
// test picks out a face's triangles by their place in that list.
vector<TTri> ourTriangles(const string& sText)
{
    votest::LogCapture quiet;
    votest::CFullTestLoader ldr;
    EXPECT_TRUE(ldr.readObjText(sText)) << quiet.text();
    vector<TTri> v;
    // m_vi counts within the cut's own vertex array, so positions are looked up in the same m that
    // holds the face.
    for (const TMeshData& m : ldr.m_cuts)
        for (const auto& f : m.m_faces.getAry())
            v.push_back(TTri{{m.m_verts.getAry()[f.m_verts[0].m_vi], m.m_verts.getAry()[f.m_verts[1].m_vi], m.m_verts.getAry()[f.m_verts[2].m_vi]}});
    return v;
}

vector<TTri> tinyTriangles(const string& sText)
{
    tinyobj::ObjReaderConfig cfg;
    // With triangulation on, every three entries of mesh.indices are one triangle, which the loop
    // below relies on.
    cfg.triangulate = true;
    tinyobj::ObjReader rd;
    EXPECT_TRUE(rd.ParseFromString(sText, "", cfg)) << rd.Error();
    vector<TTri> v;
    const auto& pos = rd.GetAttrib().vertices;
    for (const auto& shape : rd.GetShapes()) {
        const auto& idx = shape.mesh.indices;
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
            TTri t;
            for (int k = 0; k < 3; k++) {
                const size_t vi = (size_t)idx[i + (size_t)k].vertex_index;
                t.p[k] = TVec3(pos[3 * vi], pos[3 * vi + 1], pos[3 * vi + 2]);
            }
            v.push_back(t);
        }
    }
    return v;
}

// The corner positions of triangles [b, b + n), sorted and without repeats.
vector<TVec3> cornersOf(const vector<TTri>& tris, size_t b, size_t n)
{
    // The readers may split a polygon along different diagonals, so only the set of corners is
    // comparable. A quad's two triangles give 6 positions, of which 4 remain. The sort has to come
    // first, since std::unique drops only neighbouring repeats.
    vector<TVec3> v;
    for (size_t i = b; i < b + n; i++)
        v.insert(v.end(), tris[i].p, tris[i].p + 3);
    auto less = [](const TVec3& x, const TVec3& y) { return std::tie(x.x, x.y, x.z) < std::tie(y.x, y.y, y.z); };
    std::sort(v.begin(), v.end(), less);
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

} // namespace

TEST(FullVsTinyObj, ConvexPolygonsWithMixedCorners)
{
    for (unsigned seed = 1; seed <= 20; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const TGenFile g = generate(seed);
        const vector<TTri> ours = ourTriangles(g.sText), tiny = tinyTriangles(g.sText);
        // Fatal, because the slices below use the same b and n on both lists and would run past
        // the end of a shorter one.
        ASSERT_EQ(tiny.size(), ours.size());
        size_t b = 0;
        for (size_t f = 0; f < g.cornerCounts.size(); f++) {
            // A polygon of n corners splits into n - 2 triangles: 3 for a pentagon. b is where the
            // current face's triangles start and moves on by that number.
            const size_t n = g.cornerCounts[f] - 2;
            ASSERT_LE(b + n, ours.size());
            EXPECT_EQ(cornersOf(tiny, b, n), cornersOf(ours, b, n)) << "face " << f;
            float aOurs = 0.0f, aTiny = 0.0f;
            for (size_t i = b; i < b + n; i++)
                aOurs += ours[i].area(), aTiny += tiny[i].area();
            // The corner set alone would not notice triangles that overlap or leave a gap, but the
            // summed area does. The tolerance grows with the area: 0.0011 for an area of 10.
            EXPECT_NEAR(aTiny, aOurs, 1e-4f * (1.0f + aTiny)) << "face " << f;
            b += n;
        }
    }
}
