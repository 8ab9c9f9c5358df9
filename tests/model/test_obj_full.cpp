// The full OBJ reading mode: polygons, corner forms, relative indices,
// per-face materials, generated normals, tolerated lines, text encodings,
// MTL names and texture-map options; and the polygon triangulator.
#include "FullTestLoader.h"
#include "ModelTestLoader.h"

#include "LogCapture.h"

#include "Vo3d/read/VoPolyTriangulate.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <sys/stat.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Vo3d;
using std::string;
using std::vector;
using votest::CFullTestLoader;

namespace {

//--------------------------------------------------------------------------
// Triangulator
//--------------------------------------------------------------------------
using TTri = CPolyTriangulator::TTri;

// Twice the signed area of the triangle a, b, c: positive when they turn counter-clockwise,
// negative when clockwise, zero on one line. For (0, 0), (4, 0), (4, 4) it is 4 * 4 - 0 * 4 = 16.
float cross2(const TVec2& a, const TVec2& b, const TVec2& c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// Whether q lies inside the polygon (even-odd rule).
bool isInside(const vector<TVec2>& poly, const TVec2& q)
{
    // A ray from q towards +x flips the answer at each edge it crosses. The two y tests must
    // differ before the division is reached, so a horizontal edge is passed over and never divides
    // by zero. The edge for i = 0 is the closing one, from the last corner to the first.
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const TVec2 &a = poly[i], &b = poly[j];
        if ((a.y > q.y) != (b.y > q.y) && q.x < (b.x - a.x) * (q.y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

bool isInTri(const TVec2& a, const TVec2& b, const TVec2& c, const TVec2& q)
{
    // The three signs agree for a point inside, whichever way the triangle turns. Zero counts as
    // inside, so a point exactly on an edge shared by two triangles would be counted for both; the
    // sample points of expectCovers have to stay off the edges.
    const float d0 = cross2(a, b, q), d1 = cross2(b, c, q), d2 = cross2(c, a, q);
    return (d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0);
}

// The polygon in the plane z = 0, counter-clockwise, as 3D points.
vector<TVec3> lift(const vector<TVec2>& poly)
{
    vector<TVec3> v;
    for (const TVec2& p : poly)
        v.emplace_back(p.x, p.y, 0.0f);
    return v;
}

// n - 2 triangles, all turning the polygon's way, covering every sample
// point inside the polygon exactly once and none outside.
void expectCovers(const vector<TVec2>& poly)
{
    // The polygon must be given counter-clockwise, since the area check below wants positive
    // values. The ASSERT lines leave just this helper on failure, so the caller's loop goes on to
    // its next polygon.
    CPolyTriangulator tr;
    vector<TTri> tris;
    const vector<TVec3> pts = lift(poly);
    tr.run(pts.data(), pts.size(), tris);
    EXPECT_FALSE(tr.hasUsedFan());
    ASSERT_EQ(poly.size() - 2, tris.size());
    for (const TTri& t : tris) {
        // Checked before the indices are used on poly, so a wrong index ends the check instead of
        // reading past the array.
        ASSERT_TRUE(t[0] < poly.size() && t[1] < poly.size() && t[2] < poly.size());
        // Strictly greater, so triangles without area fail too. In the polygon with a straight
        // corner, (0, 0), (2, 0), (4, 0) would give 0: that corner has to be cut off with a
        // neighbour that is not in line with it.
        EXPECT_GT(cross2(poly[t[0]], poly[t[1]], poly[t[2]]), 0.0f);
    }
    // The polygons span 0 to 4, so a grid from -0.05 to just under 4.1 also has samples a little
    // outside them. There are 45 rows of 52 points.
    for (float y = -0.05f; y < 4.1f; y += 0.0937f) {
        for (float x = -0.05f; x < 4.1f; x += 0.0811f) {
            const TVec2 q(x, y);
            int n = 0;
            for (const TTri& t : tris)
                n += isInTri(poly[t[0]], poly[t[1]], poly[t[2]], q);
            // A count of 0 at an inside point is a gap and 2 is an overlap; 1 at an outside point
            // means a triangle bridges a notch.
            EXPECT_EQ(isInside(poly, q) ? 1 : 0, n) << "at " << x << ", " << y;
        }
    }
}

TEST(PolyTriangulator, ConvexAndConcavePolygonsAreCoveredOnce)
{
    const vector<vector<TVec2>> polys = {
        {{0, 0}, {4, 0}, {4, 4}, {0, 4}},                                         // square
        {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}},                         // L
        {{0, 1}, {2, 1}, {2, 0}, {4, 2}, {2, 4}, {2, 3}, {0, 3}},                 // arrow
        {{0, 0}, {4, 0}, {4, 4}, {3, 4}, {3, 1}, {1, 1}, {1, 4}, {0, 4}},         // U
        {{2, 0}, {2.5f, 1.5f}, {4, 2}, {2.5f, 2.5f}, {2, 4}, {1.5f, 2.5f}, {0, 2}, {1.5f, 1.5f}}, // star
        {{0, 0}, {2, 0}, {4, 0}, {4, 4}, {0, 4}},                                 // a straight corner
    };
    for (const auto& p : polys)
        expectCovers(p);
}

TEST(PolyTriangulator, ClockwiseAndTiltedPolygonsKeepTheirWinding)
{
    // The L turned clockwise and put on a tilted plane: every triangle's
    // normal points the way the polygon's own normal does.
    vector<TVec2> poly = {{0, 0}, {0, 4}, {1, 4}, {1, 1}, {4, 1}, {4, 0}};
    // The three columns are perpendicular unit vectors and the third is the cross product of the
    // first two, so this is a pure rotation: areas and turning direction survive it.
    const glm::mat3 rot(glm::normalize(TVec3(1, 1, 0)), glm::normalize(TVec3(-1, 1, 1)), glm::normalize(TVec3(1, -1, 2)));
    vector<TVec3> pts;
    for (const TVec2& p : poly)
        pts.push_back(rot * TVec3(p.x, p.y, 0.0f) + TVec3(5, -3, 2));
    // The normal is taken from the same points that are triangulated, so the check below compares
    // directions in 3D and does not depend on how the plane is tilted.
    const TVec3 nrm = CPolyTriangulator::newellNormal(pts.data(), pts.size());
    CPolyTriangulator tr;
    vector<TTri> tris;
    tr.run(pts.data(), pts.size(), tris);
    EXPECT_FALSE(tr.hasUsedFan());
    ASSERT_EQ(4u, tris.size());
    float area = 0.0f;
    for (const TTri& t : tris) {
        const TVec3 n = glm::cross(pts[t[1]] - pts[t[0]], pts[t[2]] - pts[t[0]]);
        EXPECT_GT(glm::dot(n, nrm), 0.0f);
        area += glm::length(n) * 0.5f;
    }
    // The L is a 4 by 1 bar plus a 1 by 3 bar, 4 + 3 = 7. Together with the equal directions, the
    // sum shows that no triangle reaches outside or overlaps another.
    EXPECT_NEAR(7.0f, area, 1e-3f);
}

TEST(PolyTriangulator, UnclippablePolygonsFallBackToAFan)
{
    const float nan = std::nanf("");
    vector<TVec3> many;
    // A convex ring that stops just short of a full turn (299 * 0.021 = 6.279). Nothing in its
    // shape stands in the way of a proper cut, yet with 300 corners a fan is expected.
    for (int i = 0; i < 300; i++)
        many.emplace_back(std::cos((float)i * 0.021f), std::sin((float)i * 0.021f), 0.0f);
    const vector<vector<TVec3>> cases = {
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}},         // straight line: no area
        {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, // one point
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.5f}, {0, 1, 0}},      // far off its plane
        {{0, 0, 0}, {1, 0, nan}, {1, 1, 0}, {0, 1, 0}},       // not finite
        {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}, {1, 3, 0}}, // crosses itself
        {{0, 0, 0}, {3e38f, 0, 0}, {3e38f, 3e38f, 0}, {0, 3e38f, 0}}, // area overflows
        many,
    };
    for (const auto& pts : cases) {
        // A new triangulator per case, so a fan reported by one case cannot answer for the next.
        CPolyTriangulator tr;
        vector<TTri> tris;
        tr.run(pts.data(), pts.size(), tris);
        EXPECT_TRUE(tr.hasUsedFan()) << pts.size();
        // Even without a usable shape the caller gets n - 2 triangles in a fixed order. Five
        // corners give (0, 1, 2), (0, 2, 3), (0, 3, 4), so code that counts triangles per face
        // holds for these inputs as well.
        ASSERT_EQ(pts.size() - 2, tris.size());
        for (size_t i = 0; i < tris.size(); i++)
            EXPECT_EQ((TTri{0, (uint32_t)i + 1, (uint32_t)i + 2}), tris[i]);
    }
}

//--------------------------------------------------------------------------
// OBJ reading
//--------------------------------------------------------------------------
class ObjFull : public ::testing::Test {
protected:
    bool read(const string& s) { return m_ldr.readObjText(s); }
    // at() throws when a part is missing, so a test that expects too many parts fails there rather
    // than reading past the end.
    const TMeshData& cut(size_t i) { return m_ldr.m_cuts.at(i); }
    size_t triCount() const
    {
        size_t n = 0;
        for (const TMeshData& m : m_ldr.m_cuts)
            n += m.m_faces.size();
        return n;
    }
    // Area of the triangles of a cut.
    float area(size_t i)
    {
        // Each triangle adds its area without a sign, so overlaps and triangles outside the
        // outline make the sum too large instead of cancelling out. The area checks of the tests
        // rely on this.
        float a = 0.0f;
        const TMeshData& m = cut(i);
        for (const auto& f : m.m_faces.getAry()) {
            const TVec3& p0 = m.m_verts.getAry()[f.m_verts[0].m_vi];
            a += 0.5f * glm::length(glm::cross(m.m_verts.getAry()[f.m_verts[1].m_vi] - p0,
                                               m.m_verts.getAry()[f.m_verts[2].m_vi] - p0));
        }
        return a;
    }
    // pos, tex and nrm take a part, a triangle in it and a corner 0 to 2. A corner holds separate
    // indices for position, texture coordinate and normal, so each helper follows its own index
    // into its own array of the same part.
    TVec3 pos(size_t iCut, size_t face, int k) { return cut(iCut).m_verts.getAry()[cut(iCut).m_faces.getAry()[face].m_verts[k].m_vi]; }
    TVec2 tex(size_t iCut, size_t face, int k) { return cut(iCut).m_texCords.getAry()[cut(iCut).m_faces.getAry()[face].m_verts[k].m_ti]; }
    TVec3 nrm(size_t iCut, size_t face, int k) { return cut(iCut).m_normals.getAry()[cut(iCut).m_faces.getAry()[face].m_verts[k].m_ni]; }

    // Declared before the loader, so it is constructed first and destroyed last.
    votest::LogCapture m_log;
    CFullTestLoader m_ldr;
};

const string K_square = "v 0 0 0\nv 2 0 0\nv 2 2 0\nv 0 2 0\n";

TEST_F(ObjFull, QuadAndPolygonFacesBecomeTriangles)
{
    ASSERT_TRUE(read(K_square + "v 3 1 0\nf 1 2 3 4\nf 1 2 5 3 4\n"));
    ASSERT_EQ(1u, m_ldr.m_cuts.size());
    EXPECT_EQ(2u + 3u, cut(0).m_faces.size());
    // The square has area 4. The second face adds the corner (3, 1) between (2, 0) and (2, 2), a
    // triangle of area 1, which makes 5.
    EXPECT_NEAR(4.0f + 5.0f, area(0), 1e-5f);
    EXPECT_TRUE(m_log.lines().empty()) << m_log.text();
}

TEST_F(ObjFull, ConcaveFaceIsCutWithoutOverlap)
{
    // An arrow pointing along +x: concave at two corners; a fan from its
    // first corner would cover area outside it.
    ASSERT_TRUE(read("v 0 1 0\nv 2 1 0\nv 2 0 0\nv 4 2 0\nv 2 4 0\nv 2 3 0\nv 0 3 0\nf 1 2 3 4 5 6 7\n"));
    ASSERT_EQ(1u, m_ldr.m_cuts.size());
    EXPECT_EQ(5u, cut(0).m_faces.size());
    // The shaft is 2 by 2 and the head a triangle of base 4 and height 2, so 4 + 4 = 8. A fan from
    // the first corner would also give five triangles, but their unsigned areas are 1, 3, 5, 1 and
    // 2, together 12.
    EXPECT_NEAR(4.0f + 4.0f, area(0), 1e-5f);
}

TEST_F(ObjFull, CornerFormsMixInOneFace)
{
    // The given normal points along -z while the face, being counter-clockwise, faces +z. That
    // tells a normal read from the file apart from one made for the face.
    ASSERT_TRUE(read(K_square + "vt 0.25 0.75\nvt 1 1\nvn 0 0 -1\nf 1 2/1 3//1 4/2/1\n"));
    ASSERT_EQ(2u, cut(0).m_faces.size());
    // Corners by position: texture (0, 0) where none is given (t is stored
    // from the top), the face's own normal where none is given.
    for (size_t f = 0; f < 2; f++) {
        for (int k = 0; k < 3; k++) {
            const TVec3 p = pos(0, f, k);
            const TVec2 t = tex(0, f, k);
            const TVec3 n = nrm(0, f, k);
            if (p == TVec3(0, 0, 0)) {
                EXPECT_EQ(TVec2(0, 0), t);
                EXPECT_EQ(TVec3(0, 0, 1), n);
            } else if (p == TVec3(2, 0, 0)) {
                // The file's 0.75 is measured from the bottom, so it is stored as 1 - 0.75 = 0.25.
                // In the same way the pair 1 1 becomes (1, 0).
                EXPECT_EQ(TVec2(0.25f, 0.25f), t);
                EXPECT_EQ(TVec3(0, 0, 1), n);
            } else if (p == TVec3(2, 2, 0)) {
                EXPECT_EQ(TVec2(0, 0), t);
                EXPECT_EQ(TVec3(0, 0, -1), n);
            } else {
                EXPECT_EQ(TVec2(1, 0), t);
                EXPECT_EQ(TVec3(0, 0, -1), n);
            }
        }
    }
}

TEST_F(ObjFull, RelativeIndicesCountBackFromTheLatestElement)
{
    // An index of -k stands for count + 1 - k at the moment the face is read. The first face sees
    // 4 positions, so -4 is position 1. After one more position the count is 5, and now -5 is
    // position 1.
    ASSERT_TRUE(read(K_square + "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\nf -4/-4/-1 -3/-3/-1 -2/-2/-1 -1/-1/-1\n"
                                "v 5 5 5\nf -5 -4 -3\n"));
    ASSERT_EQ(3u, cut(0).m_faces.size());
    EXPECT_EQ(TVec3(0, 0, 0), pos(0, 2, 0));
    EXPECT_EQ(TVec3(2, 0, 0), pos(0, 2, 1));
    EXPECT_EQ(TVec3(2, 2, 0), pos(0, 2, 2));
    EXPECT_NEAR(4.0f + 2.0f, area(0), 1e-5f);
}

TEST_F(ObjFull, BadIndexIsAnErrorWithItsLineAndOnlyThatFaceIsSkipped)
{
    // With four positions read, 0, 5 and -5 each lie just outside the valid range; -5 would come
    // to 4 + 1 - 5 = 0. The last index has twenty digits and does not fit in 64 bits, so it is
    // reported as not understood rather than out of range.
    struct {
        const char* sFace;
        const char* sMsg;
    } cases[] = {
        {"f 0 1 2", "[Ln 5]:Face index 0 refers to no position (4 read so far) [0]"},
        {"f 1 2 5", "[Ln 5]:Face index 5 refers to no position (4 read so far) [5]"},
        {"f 1 2 -5", "[Ln 5]:Face index -5 refers to no position (4 read so far) [-5]"},
        {"f 1/1 2 3", "[Ln 5]:Face index 1 refers to no texture coordinate (0 read so far) [1/1]"},
        {"f 1//2 2 3", "[Ln 5]:Face index 2 refers to no normal (0 read so far) [1//2]"},
        {"f 1 2 x", "[Ln 5]:Face corner not understood [x] (v, v/t, v//n or v/t/n)"},
        {"f 1/2/3/4 2 3", "[Ln 5]:Face corner not understood [1/2/3/4] (v, v/t, v//n or v/t/n)"},
        {"f 1 2 99999999999999999999", "[Ln 5]:Face corner not understood [99999999999999999999]"},
    };
    for (const auto& c : cases) {
        CFullTestLoader ldr;
        m_log.clear();
        // The call returns false although the good face on the next line is still read and
        // delivered: a false result does not mean that there are no parts.
        EXPECT_FALSE(ldr.readObjText(K_square + c.sFace + "\nf 1 2 3\n")) << c.sFace;
        EXPECT_EQ(1u, m_log.count(c.sMsg)) << m_log.text();
        ASSERT_EQ(1u, ldr.m_cuts.size());
        EXPECT_EQ(1u, ldr.m_cuts[0].m_faces.size());
    }
}

TEST_F(ObjFull, IndexToAnElementReadLaterIsOutOfRange)
{
    // The range is checked when the face line is read, not at the end of the text, so position 3
    // does not exist yet. With its one face skipped, the text yields no part at all.
    EXPECT_FALSE(read("v 0 0 0\nv 1 0 0\nf 1 2 3\nv 0 1 0\n"));
    EXPECT_TRUE(m_log.has("[Ln 3]:Face index 3 refers to no position (2 read so far)"));
    EXPECT_TRUE(m_ldr.m_cuts.empty());
}

TEST_F(ObjFull, LinesMissingArgumentsWarnAndAreSkipped)
{
    // These lines give warnings and the reading still succeeds, unlike a bad index. A keyword
    // followed by just a blank, as in the "mtllib " line, counts as having no arguments.
    ASSERT_TRUE(read(K_square + "usemtl\nf\no\nf 1 2\nmtllib \nf 1 2 3\n"));
    EXPECT_TRUE(m_log.has("ctl:WARN:[Ln 5]:'usemtl' without arguments, line skipped"));
    EXPECT_TRUE(m_log.has("ctl:WARN:[Ln 6]:'f' without arguments, line skipped"));
    EXPECT_TRUE(m_log.has("ctl:WARN:[Ln 7]:'o' without a name, line skipped"));
    EXPECT_TRUE(m_log.has("ctl:WARN:[Ln 8]:Face with fewer than 3 corners, skipped"));
    EXPECT_TRUE(m_log.has("ctl:WARN:[Ln 9]:'mtllib' without arguments, line skipped"));
    EXPECT_EQ(0u, m_log.count("ctl:ERROR:"));
    ASSERT_EQ(1u, m_ldr.m_cuts.size());
    EXPECT_EQ(1u, cut(0).m_faces.size());
}

TEST_F(ObjFull, LineAndPointElementsWarnOncePerFile)
{
    ASSERT_TRUE(read(K_square + "l 1 2\np 3\nl 2 3 4\nf 1 2 3\n"));
    EXPECT_EQ(1u, m_log.count("ctl:WARN:[Ln 5]:Line and point elements ('l', 'p') are not drawn"));
    EXPECT_EQ(1u, m_log.lines().size());
    EXPECT_EQ(1u, triCount());
}

TEST_F(ObjFull, VertexColoursAndWeightsAreReadPast)
{
    ASSERT_TRUE(read("v 1 2 3 0.5 0.25 1\nv 4 5 6 1.0\nv 7 8 9\nvt 0.5\nvt 0.5 0.5 0\nf 1/1 2/2 3/1\n"));
    EXPECT_EQ(TVec3(1, 2, 3), pos(0, 0, 0));
    EXPECT_EQ(TVec3(4, 5, 6), pos(0, 0, 1));
    // A texture coordinate with one number takes 0 for the second, which is stored from the top as
    // 1 - 0 = 1.
    EXPECT_EQ(TVec2(0.5f, 1.0f), tex(0, 0, 0));
    EXPECT_TRUE(m_log.lines().empty()) << m_log.text();
}

TEST_F(ObjFull, ShortOrBadNumbersAreErrorsButKeepTheNumbering)
{
    // A bad line still adds its element, with 0 in place of the number that is missing or not
    // understood. If it were dropped, (7, 8, 9) would become position 1 and the face's indices
    // would point at the wrong or at no positions.
    EXPECT_FALSE(read("v 1 2\nv 1 x 0\nv 7 8 9\nf 1 2 3\n"));
    EXPECT_TRUE(m_log.has("[Ln 1]Insufficient para num, got 3, expect 4"));
    EXPECT_TRUE(m_log.has("[Ln 2]:Number not understood [x]"));
    ASSERT_EQ(1u, triCount());
    EXPECT_EQ(TVec3(1, 2, 0), pos(0, 0, 0));
    EXPECT_EQ(TVec3(1, 0, 0), pos(0, 0, 1));
    EXPECT_EQ(TVec3(7, 8, 9), pos(0, 0, 2));
}

TEST_F(ObjFull, ByteOrderMarkIsSkippedAndUtf16Refused)
{
    ASSERT_TRUE(read("\xEF\xBB\xBFv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"));
    EXPECT_EQ(1u, triCount());
    EXPECT_TRUE(m_log.lines().empty()) << m_log.text();

    const string sUtf8 = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    string sLE = "\xFF\xFE", sBE = "\xFE\xFF", sNoBom;
    for (char c : sUtf8) {
        // The zero is added as a char; as a string literal it would end at once and add nothing.
        // Each letter becomes two bytes, so the third text has to be recognised by its zero bytes
        // alone, without a mark.
        sLE += string(1, c) + '\0';
        sBE += string(1, '\0') + c;
        sNoBom += string(1, c) + '\0';
    }
    for (const string& s : {sLE, sBE, sNoBom}) {
        CFullTestLoader ldr;
        m_log.clear();
        EXPECT_FALSE(ldr.readObjText(s));
        EXPECT_TRUE(m_log.has("ctl:ERROR:[Ln 1]:UTF-16 text is not supported, save the file as UTF-8")) << m_log.text();
        EXPECT_TRUE(ldr.m_cuts.empty());
    }
}

TEST_F(ObjFull, SmoothingGroupsShareNormalsAcrossTheirFaces)
{
    // Two faces folded along the edge 2-3 (x = 1): one in z = 0, one
    // rising. Smoothed, the edge's corners get one normal half way between.
    const string sFold = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 1\nv 2 1 1\n";
    // Each quad gives two triangles, so triangles 0 to 3 belong to the smoothing group and
    // triangle 4 is the face after "s off".
    ASSERT_TRUE(read(sFold + "s 1\nf 1 2 3 4\nf 2 5 6 3\ns off\nf 4 1 3\n"));
    // The face normals are weighted by area, 1 for the flat quad and the square root of 2 for the
    // rising one. The sum is (0, 0, 1) + (-1, 0, 1) = (-1, 0, 2), about (-0.447, 0, 0.894) at
    // length 1.
    const TVec3 half = glm::normalize(TVec3(0, 0, 1) + glm::normalize(TVec3(-1, 0, 1)) * std::sqrt(2.0f));
    for (size_t f = 0; f < 4; f++) {
        for (int k = 0; k < 3; k++) {
            const TVec3 p = pos(0, f, k), n = nrm(0, f, k);
            if (p.x == 1.0f) {
                EXPECT_NEAR(half.x, n.x, 1e-5f);
                EXPECT_NEAR(half.z, n.z, 1e-5f);
            } else {
                EXPECT_NEAR(1.0f, glm::length(n), 1e-5f);
                EXPECT_NEAR(0.0f, n.y, 1e-6f);
            }
        }
    }
    // The face after "s off" is flat: its corner at (1, 1, 0) is (0, 0, 1).
    for (int k = 0; k < 3; k++)
        EXPECT_EQ(TVec3(0, 0, 1), nrm(0, 4, k));
}

TEST_F(ObjFull, ASmoothingGroupGoesOnAcrossObjects)
{
    // Object A's face lies in z = 0, B's in y = 0; they share the corners
    // at (0, 0, 0) and (1, 0, 0), where both objects get the mean normal.
    ASSERT_TRUE(read("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\ns 1\no A\nf 1 2 3\no B\nf 1 4 2\n"));
    ASSERT_EQ(2u, m_ldr.m_cuts.size());
    // Both triangles have area 0.5, so weighting by area changes nothing here and the mean is
    // about (0, 0.707, 0.707).
    const TVec3 mean = glm::normalize(TVec3(0, 0, 1) + TVec3(0, 1, 0));
    for (size_t c = 0; c < 2; c++) {
        for (int k = 0; k < 3; k++) {
            const TVec3 p = pos(c, 0, k), n = nrm(c, 0, k);
            const TVec3 own = c == 0 ? TVec3(0, 0, 1) : TVec3(0, 1, 0);
            const TVec3 want = p.y == 0.0f && p.z == 0.0f ? mean : own;
            EXPECT_NEAR(0.0f, glm::length(want - n), 1e-6f) << "cut " << c << " corner " << k;
        }
    }
}

TEST_F(ObjFull, AnObjectIsCutWhenItEndsUnlessAPartBeforeWaitsForTheEnd)
{
    // The positions read when each part is cut: an object's parts are cut
    // at the next "o" line, in order, unless they or a part before them
    // have generated normals or texture coordinates (then at the end).
    const string sHead = "vt 0 0\nvn 0 0 1\n";
    // Indices counted back from the latest element let the same face text serve for any object,
    // since its own three positions were read just before it.
    const string sFull = "f -3/1/1 -2/1/1 -1/1/1\n", sNoNormal = "f -3/1 -2/1 -1/1\n", sNoTexCo = "f -3//1 -2//1 -1//1\n";
    const string sTri = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    struct {
        const char* sName;
        vector<string> objFaces; // per object, the face after its three positions
        vector<size_t> nPosAtCut;
    } cases[] = {
        {"all given", {sFull, sFull, sFull}, {3, 6, 9}},
        {"generated normal first", {sNoNormal, sFull, sFull}, {9, 9, 9}},
        {"generated texture coordinate in the middle", {sFull, sNoTexCo, sFull}, {3, 9, 9}},
        {"plain and polygon faces", {sFull, "f 1/1/1 2/1/1 3/1/1 -1/1/1\n", sFull}, {3, 6, 9}},
    };
    for (const auto& c : cases) {
        CFullTestLoader ldr;
        vector<size_t> nPos;
        // The loader's own callback is kept and called from the new one; without that call m_cuts
        // would stay empty and the name checks below would have nothing to look at.
        auto onCut = ldr.m_ldr.m_onCut;
        ldr.m_ldr.m_onCut = [&](const TMeshData& working, const TMeshData& cut) {
            nPos.push_back(working.m_verts.size());
            onCut(working, cut);
        };
        string s = sHead;
        for (size_t i = 0; i < c.objFaces.size(); i++)
            s += "o O" + std::to_string(i) + "\n" + sTri + c.objFaces[i];
        ASSERT_TRUE(ldr.readObjText(s)) << c.sName;
        EXPECT_EQ(c.nPosAtCut, nPos) << c.sName;
        ASSERT_EQ(3u, ldr.m_cuts.size()) << c.sName;
        for (size_t i = 0; i < 3; i++)
            EXPECT_EQ("O" + std::to_string(i), ldr.m_cuts[i].m_sName) << c.sName;
    }
}

TEST_F(ObjFull, FlatNormalsWithoutSmoothing)
{
    // The same fold as in the smoothing test but without an "s" line: the corners on the shared
    // edge keep the normal of their own face. Triangles 0 and 2 are the first of each quad.
    ASSERT_TRUE(read("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 1\nv 2 1 1\nf 1 2 3 4\nf 2 5 6 3\n"));
    const TVec3 tilted = glm::normalize(TVec3(-1, 0, 1));
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(TVec3(0, 0, 1), nrm(0, 0, k));
        EXPECT_NEAR(tilted.x, nrm(0, 2, k).x, 1e-6f);
        EXPECT_NEAR(tilted.z, nrm(0, 2, k).z, 1e-6f);
    }
}

//--------------------------------------------------------------------------
// Materials and files
//--------------------------------------------------------------------------
class ObjFullFiles : public ObjFull {
protected:
    void SetUp() override
    {
        // The folder name is joined to file names without a separator, so testOutDir() has to end
        // with one. The result of mkdir is ignored because the folder may remain from an earlier
        // run.
        m_ldr.m_sPath = votest::testOutDir();
        ::mkdir((votest::testOutDir() + "model_full_sub").c_str(), 0755);
    }
};

TEST_F(ObjFullFiles, EachUsemtlTakesEffectWhereItStands)
{
    votest::writeTestFile("model_full_rgb.mtl", "newmtl red paint\nKd 1 0 0\nnewmtl blue\nKd 0 0 1\n");
    // A part is one object with one material. Returning to "red paint" inside "Box 1" adds to its
    // first part, hence 2 faces there. The material stays in force across the "o Lid" line, and
    // the unknown name starts a part of its own with the unnamed default material.
    ASSERT_TRUE(read("mtllib model_full_rgb.mtl\n" + K_square + "o Box 1\nusemtl red paint\nf 1 2 3\nusemtl blue\nf 1 3 4\n"
                     "usemtl red paint\nf 1 2 4\no Lid\nf 2 3 4\nusemtl nowhere\nf 1 2 3\n"));
    EXPECT_EQ(1u, m_log.count("ctl:WARN:[Ln 15]:Material 'nowhere' not defined, the default material is used"));
    const auto& models = m_ldr.getModels();
    ASSERT_EQ(4u, models.size());
    const char* const sObj[] = {"Box 1", "Box 1", "Lid", "Lid"};
    const char* const sMat[] = {"red paint", "blue", "red paint", ""};
    const size_t nFaces[] = {2, 1, 1, 1};
    for (size_t i = 0; i < 4; i++) {
        EXPECT_EQ(sObj[i], m_ldr.m_cuts[i].m_sName);
        EXPECT_EQ(sMat[i], models[i].getMaterial()->m_sName);
        EXPECT_EQ(nFaces[i], m_ldr.m_cuts[i].m_faces.size());
    }
    EXPECT_EQ(TColor(1, 0, 0, 1), models[0].getMaterial()->m_dfs);
    // The same pointer, not just equal values: parts of different objects share one material.
    EXPECT_EQ(models[0].getMaterial(), models[2].getMaterial());
}

TEST_F(ObjFullFiles, MapKdOptionsAreSkippedAndTheNameIsTheRestOfTheLine)
{
    // The content is no picture. The checks below look at the name under which the texture is
    // filed, not at its pixels.
    votest::writeTestFile("model_full_wood grain.png", "x");
    votest::writeTestFile("model_full_sub/model_full_tile.png", "x");
    struct {
        const char* sLine;
        const char* sKey;
    } cases[] = {
        {"map_Kd model_full_wood grain.png", "model_full_wood grain.png"},
        {"map_Kd -s 1 1 1 -o 0.5 0.5 model_full_wood grain.png", "model_full_wood grain.png"},
        {"map_Kd -clamp on -blendu off -bm 0.3 -mm 0 1 -texres 512 model_full_wood grain.png  ", "model_full_wood grain.png"},
        {"map_Kd -s 2 -imfchan l -type sphere -cc on -boost 2 -t 1 model_full_wood grain.png", "model_full_wood grain.png"},
        {"map_Kd -zz 3 4 model_full_wood grain.png", "model_full_wood grain.png"},
        {"map_Kd model_full_sub\\model_full_tile.png", "model_full_sub/model_full_tile.png"},
        {"map_Kd C:\\Users\\art\\model_full_wood grain.png", "model_full_wood grain.png"},
        {"map_Kd /somewhere/else/model_full_wood grain.png", "model_full_wood grain.png"},
        {"map_Kd model_full_missing.png", "model_full_missing.png"},
    };
    for (const auto& c : cases) {
        CFullTestLoader ldr;
        ldr.m_sPath = votest::testOutDir();
        ASSERT_TRUE(ldr.readMtlText(string("newmtl m\n") + c.sLine + "\n"));
        ASSERT_EQ(1u, ldr.m_texLib.size()) << c.sLine;
        EXPECT_EQ(c.sKey, ldr.m_texLib.all().begin()->first) << c.sLine;
        EXPECT_EQ(ldr.m_texLib.all().begin()->second, ldr.m_mtlLib.lookup("m")->m_pTex);
    }
    CFullTestLoader ldr;
    // The option uses up the whole line, so no file name is left. This is a warning and the
    // reading succeeds.
    ASSERT_TRUE(ldr.readMtlText("newmtl m\nmap_Kd -s 1 1 1\n"));
    EXPECT_TRUE(m_log.has("ctl:WARN:[Ln 2]:'map_Kd' without a file name, line skipped"));
    EXPECT_EQ(0u, ldr.m_texLib.size());
}

TEST_F(ObjFullFiles, MtllibNamesWithSpacesBackslashesOrSeveralFiles)
{
    votest::writeTestFile("model_full_a b.mtl", "newmtl a\n");
    votest::writeTestFile("model_full_sub/model_full_c.mtl", "newmtl c\n");
    votest::writeTestFile("model_full_d.mtl", "newmtl d\n");
    // A blank can belong to a name or separate two names, and this text has both: the first line
    // names one file, the third names two. The file with "c" is named twice, which must not give
    // an error.
    ASSERT_TRUE(read("mtllib model_full_a b.mtl\nmtllib model_full_sub\\model_full_c.mtl\n"
                     "mtllib model_full_d.mtl model_full_sub/model_full_c.mtl\n"));
    EXPECT_TRUE(m_ldr.m_mtlLib.lookup("a") && m_ldr.m_mtlLib.lookup("c") && m_ldr.m_mtlLib.lookup("d"));
    EXPECT_EQ(0u, m_log.count("ctl:ERROR:")) << m_log.text();
}

TEST_F(ObjFullFiles, LoadFileReadsFromTheObjFolderAndNamesTheModel)
{
    const string sObj = votest::writeTestFile("model_full_quad.obj", "o Quad\n" + K_square + "f 1 2 3 4\n");
    VoModel m;
    EXPECT_TRUE(m.loadFile(sObj, VoModel::TObjMode::Full));
    EXPECT_EQ("model_full_quad.obj", m.getName());
    EXPECT_EQ(1u, m.getChildModels().size());
    // The one-argument form (Strict) refuses the quad, as before.
    VoModel strict;
    EXPECT_FALSE(strict.loadFile(sObj));
    EXPECT_TRUE(m_log.has("[Ln 6]:Too many vert num for a face.(Triangle:3, Quad:4...)"));
    // The log has not been cleared since the full reading above, so the last comparison also
    // requires that reading to have logged nothing.
    const string sStrictLog = m_log.text();
    m_log.clear();
    VoModel strict2;
    EXPECT_FALSE(strict2.loadFile(sObj, VoModel::TObjMode::Strict));
    EXPECT_EQ(sStrictLog, m_log.text());
}

} // namespace

TEST(ObjFullLines, CommonLinesReadAsTheirGeneralForms)
{
    // The common "v x y z" and "f v/t/n v/t/n v/t/n" lines are read on a
    // short path; the same lines in forms only the general reading takes
    // (signed indices, a trailing blank, a tab, a fourth number) must give
    // the same elements, faces, messages and result.
    const string sElems = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvn 0 0 1\nvn 0 1 0\n";
    // The plus sign does not change an index but keeps the line off the short path. In the last
    // pair the added vertex becomes position 4, which the face then uses, so a difference in
    // reading its numbers would show in the mesh.
    struct {
        const char* sPlain;
        const char* sGeneral;
    } cases[] = {
        {"f 1/1/1 2/2/2 3/1/1\n", "f +1/+1/+1 +2/+2/+2 +3/+1/+1\n"},
        {"f 3/2/1 1/1/2 2/1/1\n", "f 3/2/1\t1/1/2 2/1/1 \n"},
        {"f 1/1/1 2/2/2 4/1/1\n", "f +1/+1/+1 +2/+2/+2 +4/+1/+1\n"}, // position 4 does not exist
        {"f 1/1/1 2/3/2 3/1/1\n", "f +1/+1/+1 +2/+3/+2 +3/+1/+1\n"}, // nor texture coordinate 3
        {"f 1/1/1 2/2/2 3/1/3\n", "f +1/+1/+1 +2/+2/+2 +3/+1/+3\n"}, // nor normal 3
        {"f 0/1/1 2/2/2 3/1/1\n", "f +0/+1/+1 +2/+2/+2 +3/+1/+1\n"},
        {"v 1.5 -2 3e2\nf 4/1/1 2/2/2 3/1/1\n", "v 1.5 -2 3e2 1\nf 4/1/1 2/2/2 3/1/1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sPlain);
        CFullTestLoader a, b;
        votest::LogCapture logA;
        const bool isOkA = a.readObjText(sElems + c.sPlain);
        // Copied before the log is cleared, because the same capture then takes the lines of the
        // second reading.
        const vector<string> linesA = logA.lines();
        logA.clear();
        const bool isOkB = b.readObjText(sElems + c.sGeneral);
        EXPECT_EQ(isOkA, isOkB);
        EXPECT_EQ(linesA.size(), logA.lines().size()) << logA.text(); // the texts name the token as written
        // A case whose one face is refused leaves no part on either side. The loop then has
        // nothing to do, and the results and line counts above carry the comparison.
        ASSERT_EQ(a.m_cuts.size(), b.m_cuts.size());
        for (size_t i = 0; i < a.m_cuts.size(); i++) {
            const TMeshData& ma = a.m_cuts[i];
            const TMeshData& mb = b.m_cuts[i];
            EXPECT_EQ(ma.m_verts.getAry(), mb.m_verts.getAry());
            EXPECT_EQ(ma.m_texCords.getAry(), mb.m_texCords.getAry());
            EXPECT_EQ(ma.m_normals.getAry(), mb.m_normals.getAry());
            ASSERT_EQ(ma.m_faces.size(), mb.m_faces.size());
            for (size_t f = 0; f < ma.m_faces.size(); f++)
                for (int k = 0; k < 3; k++) {
                    // Indices are compared as well as the arrays, so both ways of reading must
                    // also store the elements in the same order.
                    const auto& ca = ma.m_faces.getAry()[f].m_verts[k];
                    const auto& cb = mb.m_faces.getAry()[f].m_verts[k];
                    EXPECT_TRUE(ca.m_vi == cb.m_vi && ca.m_ti == cb.m_ti && ca.m_ni == cb.m_ni) << f << " " << k;
                }
        }
    }
}
