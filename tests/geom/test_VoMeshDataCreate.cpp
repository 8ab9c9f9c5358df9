// Generated shapes: exact layouts of box, plane, grid and sphere, and the
// geometry (winding, closedness, normals) of every closed shape.
#include "MeshCheck.h"

#include <Vo3d.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

using namespace ctl;
using namespace Vo3d;
using namespace geomtest;

namespace {

// Triangle (a, b, c) with index i in all three fields and corner 3 zero.
std::string triStr(size_t a, size_t b, size_t c) { return faceStr(triSame(a, b, c)); }

// Compares by component with an absolute tolerance, for coordinates that carry rounding error from
// divisions or trigonometry.
void expectNearVec(const TVec3& exp, const TVec3& act, float tol = 1e-6f)
{
    EXPECT_NEAR(exp.x, act.x, tol);
    EXPECT_NEAR(exp.y, act.y, tol);
    EXPECT_NEAR(exp.z, act.z, tol);
}

// The shape's winding with the default flag (outward) and reversed with the
// flag false; none may contradict the stored normals.
void expectOutwardWinding(const TMeshData& m, bool isCCR, size_t nDegenerate)
{
    // Measured from the origin, so this fits shapes centred there. Clearing the flag reverses the
    // triangles but not the stored normals: both tests in windingStat change sign together, the
    // mismatch count stays 0, and the faces move from m_agree to m_disagree.
    const TWindingStat st = windingStat(m, TVec3(0, 0, 0));
    EXPECT_EQ(nDegenerate, st.m_degenerate);
    EXPECT_EQ(0u, st.m_outwardMismatch);
    EXPECT_EQ(isCCR ? m.m_faces.size() - nDegenerate : 0u, st.m_agree);
    EXPECT_EQ(isCCR ? 0u : m.m_faces.size() - nDegenerate, st.m_disagree);
}

//--------------------------------------------------------------------------
// Box
//--------------------------------------------------------------------------

TEST(VoMeshDataCube, UnitCubeLayout)
{
    VoMeshData m;
    // The size is a half extent: 1 puts the corners at -1 and +1, so the edges are 2 long.
    m.createCube(TVec3(1, 1, 1), TVec3(0, 0, 0));
    // The index encodes the corner: bit 0 selects +x, bit 1 selects +z and bit 2 selects the
    // bottom. Index 5 is 4+1, hence (1,-1,-1).
    const std::vector<TVec3> pos = {TVec3(-1, 1, -1), TVec3(1, 1, -1),  TVec3(-1, 1, 1),  TVec3(1, 1, 1),
                                    TVec3(-1, -1, -1), TVec3(1, -1, -1), TVec3(-1, -1, 1), TVec3(1, -1, 1)};
    // Order of the sides: top, bottom, -x, +z, +x, -z. The face list follows the same order, which
    // the i / 2 check below relies on.
    const std::vector<TVec3> norms = {TVec3(0, 1, 0), TVec3(0, -1, 0), TVec3(-1, 0, 0),
                                      TVec3(0, 0, 1), TVec3(1, 0, 0),  TVec3(0, 0, -1)};
    EXPECT_EQ(pos, m.m_verts.getAry());
    // One texture coordinate serves all corners, so the box has no usable texture mapping of its
    // own.
    EXPECT_EQ(std::vector<TVec2>{TVec2(0, 0)}, m.m_texCords.getAry());
    EXPECT_EQ(norms, m.m_normals.getAry());
    ASSERT_EQ(12u, m.m_faces.size());
    // The top quad 0, 1, 2, 3 split along its diagonal 1-2, as addQuad does with the flag true.
    EXPECT_EQ("0/0/0 2/0/0 1/0/0 0/0/0", faceStr(m.m_faces.getAry()[0]));
    EXPECT_EQ("1/0/0 2/0/0 3/0/0 0/0/0", faceStr(m.m_faces.getAry()[1]));
    for (size_t i = 0; i < 12; i++)
        for (int k = 0; k < 3; k++)
            EXPECT_EQ(i / 2, m.m_faces.getAry()[i].m_verts[k].m_ni) << "face " << i; // two faces per side
    EXPECT_TRUE(indicesInRange(m));
    // Holds although faces refer to corners by index, because isClosedSurface compares positions.
    EXPECT_TRUE(isClosedSurface(m));
    expectOutwardWinding(m, true, 0);
}

TEST(VoMeshDataCube, ClockwiseFlag)
{
    VoMeshData m;
    // Must be set before the shape is created, since the winding is fixed in the face indices at
    // that time.
    m.m_cfg.m_isWindingCCR = false;
    m.createCube(TVec3(1, 1, 1), TVec3(0, 0, 0));
    ASSERT_EQ(12u, m.m_faces.size());
    EXPECT_EQ("0/0/0 1/0/0 2/0/0 0/0/0", faceStr(m.m_faces.getAry()[0]));
    EXPECT_EQ("1/0/0 3/0/0 2/0/0 0/0/0", faceStr(m.m_faces.getAry()[1]));
    // Reversing all triangles together keeps each edge paired with its opposite.
    EXPECT_TRUE(isClosedSurface(m));
    expectOutwardWinding(m, false, 0);
}

TEST(VoMeshDataCube, SizeAndOffset)
{
    VoMeshData m;
    m.createCube(TVec3(2, 1, 0.5f), TVec3(10, 0, 0));
    ASSERT_EQ(8u, m.m_verts.size());
    // The offset is the centre: 10-2=8 and 10+2=12 in x, while y and z stay at plus or minus their
    // half extents.
    EXPECT_EQ(TVec3(8, 1, -0.5f), m.m_verts.getAry()[0]);
    EXPECT_EQ(TVec3(12, -1, 0.5f), m.m_verts.getAry()[7]);
    // Outward around its own centre.
    const TWindingStat st = windingStat(m, TVec3(10, 0, 0));
    // The centre passed to windingStat has to be the box's own; seen from the origin, the side
    // facing it would count as pointing inward.
    EXPECT_EQ(12u, st.m_agree);
    EXPECT_EQ(0u, st.m_outwardMismatch);
}

TEST(VoMeshDataCube, NegativeAndZeroSize)
{
    // One negative component is enough for rejection, tried here on each axis in turn.
    for (const TVec3& sz : {TVec3(1, -1, 1), TVec3(-0.5f, 1, 1), TVec3(1, 1, -2)}) {
        VoMeshData m;
        m.createCube(sz, TVec3(0, 0, 0));
        // The sizes are unsigned, so their sum is 0 just when nothing at all was added.
        EXPECT_EQ(0u, m.m_verts.size() + m.m_texCords.size() + m.m_normals.size() + m.m_faces.size());
    }
    VoMeshData m;
    // Zero is accepted, unlike a negative size: the eight corners coincide at the offset and the
    // 12 faces have no area.
    m.createCube(TVec3(0, 0, 0), TVec3(3, 4, 5));
    EXPECT_EQ(std::vector<TVec3>(8, TVec3(3, 4, 5)), m.m_verts.getAry());
    EXPECT_EQ(12u, m.m_faces.size());
}

//--------------------------------------------------------------------------
// Plane and grid
//--------------------------------------------------------------------------

TEST(VoMeshDataPlane, Layout)
{
    VoMeshData m;
    // The rectangle's y axis becomes z in the mesh, and y is 0 throughout.
    m.createPlaneXZ(TRect(0, 0, 2, 3), TRect(0, 0, 1, 1));
    EXPECT_EQ((std::vector<TVec3>{TVec3(0, 0, 0), TVec3(2, 0, 0), TVec3(0, 0, 3), TVec3(2, 0, 3)}),
              m.m_verts.getAry());
    // The second texture coordinate is 1 minus the rectangle's y, so the edge at pos0 gets 1 and
    // the opposite edge 0.
    EXPECT_EQ((std::vector<TVec2>{TVec2(0, 1), TVec2(1, 1), TVec2(0, 0), TVec2(1, 0)}), m.m_texCords.getAry());
    EXPECT_EQ(std::vector<TVec3>{TVec3(0, 1, 0)}, m.m_normals.getAry());
    // Position and texture indices run together while the normal index stays 0, since the four
    // corners share one normal.
    EXPECT_EQ((std::vector<std::string>{"0/0/0 2/2/0 1/1/0 0/0/0", "1/1/0 2/2/0 3/3/0 0/0/0"}), faceStrs(m));
    // Counter-clockwise seen from +y.
    for (const TFaceIdx& f : m.m_faces.getAry())
        EXPECT_GT(faceCross(m, f).y, 0.0f);
}

TEST(VoMeshDataPlane, TextureRectAndSwappedCorners)
{
    VoMeshData m;
    // The corners are used as given, without sorting, so the swapped x values mirror the plane and
    // reverse its winding.
    m.createPlaneXZ(TRect(2, -1, -2, 1), TRect(0.25f, 0.5f, 0.75f, 1));
    EXPECT_EQ(TVec3(2, 0, -1), m.m_verts.getAry()[0]);
    EXPECT_EQ(TVec3(-2, 0, 1), m.m_verts.getAry()[3]);
    // By the same flip, 0.5 becomes 1-0.5=0.5 and 1 becomes 0.
    EXPECT_EQ((std::vector<TVec2>{TVec2(0.25f, 0.5f), TVec2(0.75f, 0.5f), TVec2(0.25f, 0), TVec2(0.75f, 0)}),
              m.m_texCords.getAry());
    // One axis swapped: now clockwise seen from +y.
    for (const TFaceIdx& f : m.m_faces.getAry())
        EXPECT_LT(faceCross(m, f).y, 0.0f);
}

TEST(VoMeshDataGrid, Layout)
{
    VoMeshData m;
    // 2 by 1 cells need (2+1)*(1+1)=6 vertices, stored row by row along x, and give 2*2*1=4
    // triangles.
    m.createGridXZ(TRect(0, 0, 2, 1), 2, 1, TRect(0, 0, 1, 1));
    EXPECT_EQ((std::vector<TVec3>{TVec3(0, 0, 0), TVec3(1, 0, 0), TVec3(2, 0, 0), TVec3(0, 0, 1), TVec3(1, 0, 1),
                                  TVec3(2, 0, 1)}),
              m.m_verts.getAry());
    // Here the first coordinate falls from 1 to 0 as x grows and the second rises with z, both
    // opposite to the plane's mapping.
    EXPECT_EQ((std::vector<TVec2>{TVec2(1, 0), TVec2(0.5f, 0), TVec2(0, 0), TVec2(1, 1), TVec2(0.5f, 1),
                                  TVec2(0, 1)}),
              m.m_texCords.getAry());
    EXPECT_EQ(std::vector<TVec3>(6, TVec3(0, 1, 0)), m.m_normals.getAry());
    // A cell names its far row first: corners 3, 4, 0, 1 split into 3 0 4 and 4 0 1. The plane
    // starts with the near row, hence the opposite winding.
    EXPECT_EQ((std::vector<std::string>{triStr(3, 0, 4), triStr(4, 0, 1), triStr(4, 1, 5), triStr(5, 1, 2)}),
              faceStrs(m));
    // Wound the other way from the plane: counter-clockwise seen from -y.
    for (const TFaceIdx& f : m.m_faces.getAry())
        EXPECT_LT(faceCross(m, f).y, 0.0f);
}

TEST(VoMeshDataGrid, SwappedCornersExtendFromPos0)
{
    VoMeshData m;
    // Unlike the plane, the grid takes the absolute width and depth and lays them out from pos0 in
    // the positive direction: x runs 2, 3, 4 and z runs 1, 2, so pos1 is not reached.
    m.createGridXZ(TRect(2, 1, 0, 0), 2, 1, TRect(0, 0, 1, 1));
    ASSERT_EQ(6u, m.m_verts.size());
    EXPECT_EQ(TVec3(2, 0, 1), m.m_verts.getAry().front());
    EXPECT_EQ(TVec3(3, 0, 1), m.m_verts.getAry()[1]);
    EXPECT_EQ(TVec3(4, 0, 2), m.m_verts.getAry().back());
}

TEST(VoMeshDataGrid, Counts)
{
    VoMeshData m;
    m.createGridXZ(TRect(-1, -1, 1, 1), 5, 3, TRect(0, 0, 1, 1));
    // 5 by 3 cells: 6*4=24 vertices with a normal and texture coordinate each, and 2*15=30
    // triangles.
    EXPECT_EQ(24u, m.m_verts.size());
    EXPECT_EQ(24u, m.m_normals.size());
    EXPECT_EQ(24u, m.m_texCords.size());
    EXPECT_EQ(30u, m.m_faces.size());
    EXPECT_TRUE(indicesInRange(m));
    // Compared with a tolerance because steps such as 2/5 and 2/3 have no exact float value.
    expectNearVec(TVec3(1, 0, 1), m.m_verts.getAry().back());
}

//--------------------------------------------------------------------------
// Sphere
//--------------------------------------------------------------------------

TEST(VoMeshDataSphere, SmallSphereLayout)
{
    VoMeshData m;
    // 2 bands of 4 segments give 3 rows of 5 vertices. A row has one vertex more than segments so
    // that the texture can run from 0 at index 5 to 1 at index 9.
    m.createSphere(1, 2, 4);
    ASSERT_EQ(15u, m.m_verts.size());
    ASSERT_EQ(15u, m.m_normals.size());
    ASSERT_EQ(15u, m.m_texCords.size());
    const auto& v = m.m_verts.getAry();
    // The first and last rows collapse into the poles, yet keep five vertices each, so that
    // texture coordinates can differ along a pole.
    for (size_t i = 0; i < 5; i++) {
        expectNearVec(TVec3(0, 0, -1), v[i]);
        expectNearVec(TVec3(0, 0, 1), v[10 + i]);
    }
    // Four segments are quarter turns, so the middle row passes +x, +y and -x in that order.
    expectNearVec(TVec3(1, 0, 0), v[5]);
    expectNearVec(TVec3(0, 1, 0), v[6]);
    expectNearVec(TVec3(-1, 0, 0), v[7]);
    EXPECT_EQ(TVec2(0, 0.5f), m.m_texCords.getAry()[5]);
    EXPECT_EQ(TVec2(1, 0.5f), m.m_texCords.getAry()[9]);
    EXPECT_EQ(TVec2(0.25f, 1), m.m_texCords.getAry()[1]);
    EXPECT_EQ(16u, m.m_faces.size());
    // Same quad layout as the grid: first quad of the first band.
    EXPECT_EQ(triStr(5, 0, 6), faceStr(m.m_faces.getAry()[0]));
    // Vertices 0 and 1 both lie at the pole, so this triangle has no area; the one before it, 5 0
    // 6, does.
    EXPECT_EQ(triStr(6, 0, 1), faceStr(m.m_faces.getAry()[1]));
}

TEST(VoMeshDataSphere, GeometryAndWinding)
{
    for (bool isCCR : {true, false}) {
        SCOPED_TRACE(isCCR);
        VoMeshData m;
        m.m_cfg.m_isWindingCCR = isCCR;
        const float R = 2.5f;
        m.createSphere(R, 8, 12);
        // 8 bands need 9 rows, and 12 segments need 13 vertices per row.
        EXPECT_EQ(9u * 13u, m.m_verts.size());
        EXPECT_EQ(2u * 8u * 12u, m.m_faces.size());
        EXPECT_TRUE(indicesInRange(m));
        for (size_t i = 0; i < m.m_verts.size(); i++) {
            const TVec3 p = m.m_verts.getAry()[i], n = m.m_normals.getAry()[i];
            EXPECT_NEAR(R, glm::length(p), 1e-5f);
            EXPECT_NEAR(1.0f, glm::length(n), 1e-6f);
            // On a sphere around the origin the normal is the position divided by the radius.
            expectNearVec(p / R, n, 1e-5f);
        }
        // One triangle of every quad at a pole has no area: 12 per pole.
        expectOutwardWinding(m, isCCR, 24);
    }
}

TEST(VoMeshDataSphere, ZeroRadiusHasUnitNormals)
{
    // With radius 0 a normal cannot be found by normalising the position, as 0/0 gives NaN. The
    // normals must come from the direction instead, and NaN would fail the EXPECT_NEAR below. 3
    // bands and 4 segments give 4*5=20 entries.
    VoMeshData m;
    m.createSphere(0, 3, 4);
    ASSERT_EQ(20u, m.m_normals.size());
    for (const TVec3& n : m.m_normals.getAry())
        EXPECT_NEAR(1.0f, glm::length(n), 1e-6f) << toStr(n);
    for (const TVec3& p : m.m_verts.getAry())
        EXPECT_EQ(TVec3(0, 0, 0), p);
}

// Counts below 1 leave the mesh as it was (grid and sphere).
TEST(VoMeshDataCounts, BelowOneLeavesMeshUnchanged)
{
    // Each position gets a zero, a negative and INT_MIN; with INT_MIN, even subtracting 1 before
    // the range check would overflow.
    const int counts[][2] = {{0, 1}, {1, 0}, {0, 0}, {-1, 3}, {3, -1}, {INT_MIN, 1}, {1, INT_MIN}};
    for (const auto& c : counts) {
        SCOPED_TRACE(std::to_string(c[0]) + "," + std::to_string(c[1]));
        VoMeshData m;
        // Starting from a filled mesh shows a wrongful clearing as well as a wrongful append.
        m.createCube(TVec3(1, 1, 1), TVec3(0, 0, 0));
        const VoMeshData before = m;
        // Both generators run before the comparison, so a failure here does not tell which of them
        // changed the mesh.
        m.createGridXZ(TRect(0, 0, 1, 1), c[0], c[1], TRect(0, 0, 1, 1));
        m.createSphere(1, c[0], c[1]);
        EXPECT_EQ(before.m_verts.getAry(), m.m_verts.getAry());
        EXPECT_EQ(before.m_texCords.getAry(), m.m_texCords.getAry());
        EXPECT_EQ(before.m_normals.getAry(), m.m_normals.getAry());
        EXPECT_EQ(faceStrs(before), faceStrs(m));
    }
}

//--------------------------------------------------------------------------
// Cylinder and cone
//--------------------------------------------------------------------------

struct TRoundShape {
    const char* m_sName;
    // Radius and height, in that order. The member pointer lets the same tests run on both shapes.
    void (VoMeshData::*m_create)(float, float);
    // Elements added by one call with valid sizes, which is also the increase expected on a mesh
    // that is not empty.
    size_t m_nVerts;
    size_t m_nFaces;
};

// A side ring has 25 vertices for 24 segments, one more than a full turn needs. The cone has an
// apex vertex per segment, which leaves room for a separate normal on each.
const TRoundShape K_roundShapes[] = {
    {"cylinder", &VoMeshData::createCylinder, 100, 96}, // side 2x25, caps 2x(1+24); 48 side + 2x24 cap triangles
    {"cone", &VoMeshData::createCone, 74, 48},          // ring 25, apexes 24, base cap 25; 24 + 24 triangles
};

TEST(VoMeshDataRound, ClosedOutwardWithUnitNormals)
{
    const float R = 1.5f, h = 4.0f;
    for (const TRoundShape& s : K_roundShapes)
        for (bool isCCR : {true, false}) {
            SCOPED_TRACE(std::string(s.m_sName) + (isCCR ? " ccr" : " cr"));
            VoMeshData m;
            m.m_cfg.m_isWindingCCR = isCCR;
            (m.*s.m_create)(R, h);
            EXPECT_EQ(s.m_nVerts, m.m_verts.size());
            EXPECT_EQ(s.m_nVerts, m.m_normals.size());
            EXPECT_EQ(s.m_nVerts, m.m_texCords.size());
            EXPECT_EQ(s.m_nFaces, m.m_faces.size());
            EXPECT_TRUE(indicesInRange(m));
            // Edges are matched by exact float values, so the last ring vertex must repeat the
            // first, and the cap rims the side's, bit for bit. Taking the sine of a full turn
            // instead of 0 would leave a tiny gap and fail here.
            EXPECT_TRUE(isClosedSurface(m));
            // No triangle may be without area, not even at the cone's tip, where each segment has
            // a single triangle.
            expectOutwardWinding(m, isCCR, 0);
            // Start values beyond the shape's extent, so the first vertex replaces both.
            float zMin = 1e9f, zMax = -1e9f;
            for (const TVec3& p : m.m_verts.getAry()) {
                // The relative slack absorbs rounding of sine and cosine on the rim.
                EXPECT_LE(glm::length(TVec2(p.x, p.y)), R * (1 + 1e-6f));
                zMin = std::min(zMin, p.z);
                zMax = std::max(zMax, p.z);
            }
            // The shape is centred on z = 0. Exact comparison works because 4/2 has no rounding.
            EXPECT_EQ(-h / 2, zMin);
            EXPECT_EQ(h / 2, zMax);
            for (const TVec3& n : m.m_normals.getAry())
                EXPECT_NEAR(1.0f, glm::length(n), 1e-6f);
            for (const TVec2& t : m.m_texCords.getAry()) {
                EXPECT_TRUE(t.x >= 0 && t.x <= 1 && t.y >= 0 && t.y <= 1) << toStr(t);
            }
        }
}

// The side normals are those of the surface, not of the triangles alone:
// horizontal on the cylinder, tilted up by atan(R/h) on the cone.
TEST(VoMeshDataRound, SideNormals)
{
    VoMeshData cyl;
    cyl.createCylinder(1, 2);
    expectNearVec(TVec3(1, 0, 0), cyl.m_normals.getAry()[0]);
    // Segments are 15 degrees wide, so index 6 stands at 90 degrees, which is +y.
    expectNearVec(TVec3(0, 1, 0), cyl.m_normals.getAry()[6]); // a quarter of 24 segments
    VoMeshData cone;
    cone.createCone(1, 2);
    // The normal is proportional to h outward and R upward, here 2 and 1, a tilt of about 26.6
    // degrees.
    expectNearVec(glm::normalize(TVec3(2, 0, 1)), cone.m_normals.getAry()[0]);
    // 18*15=270 degrees, so the outward part points along -y.
    expectNearVec(glm::normalize(TVec3(0, -2, 1)), cone.m_normals.getAry()[18]);
}

TEST(VoMeshDataRound, NonPositiveOrNonFiniteSizesAddNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Each kind of bad value is tried as radius and as height. NaN needs its own row because a
    // test such as "r <= 0" is false for it, and infinity passes a plain sign test as well.
    const float sizes[][2] = {{0, 1}, {1, 0}, {-1, 1}, {1, -1}, {nan, 1}, {1, nan}, {inf, 1}, {1, inf}};
    for (const TRoundShape& s : K_roundShapes)
        for (const auto& sz : sizes) {
            VoMeshData m;
            (m.*s.m_create)(sz[0], sz[1]);
            // Rejection must come before the first append, or some array would keep a partial
            // shape.
            EXPECT_EQ(0u, m.m_verts.size() + m.m_texCords.size() + m.m_normals.size() + m.m_faces.size())
                << s.m_sName << " " << sz[0] << "," << sz[1];
        }
}

// Appended to a mesh that already holds elements (arrays of unequal sizes),
// the shape's indices follow the existing elements.
TEST(VoMeshDataRound, AppendsAfterExistingElements)
{
    for (const TRoundShape& s : K_roundShapes) {
        SCOPED_TRACE(s.m_sName);
        VoMeshData m;
        // The three unequal counts require a separate offset per array: local index 0 becomes
        // 8/1/6. Using 8 for all three would send the last texture and normal indices out of
        // range.
        m.createCube(TVec3(1, 1, 1), TVec3(0, 0, 0)); // 8 positions, 1 texture coordinate, 6 normals
        (m.*s.m_create)(1, 1);
        ASSERT_EQ(12u + s.m_nFaces, m.m_faces.size());
        EXPECT_TRUE(indicesInRange(m));
        TMeshData part; // only the round shape's faces and elements
        // The cube owns faces 0 to 11, so the round shape starts at face 12.
        m.getSubMesh(part, 12, s.m_nFaces);
        // Equality shows that the cube's eight positions were left behind and just the elements
        // used by the chosen faces were taken over.
        EXPECT_EQ(s.m_nVerts, part.m_verts.size());
        EXPECT_TRUE(isClosedSurface(part));
        // The part is checked on its own because the cube's faces would otherwise enter the
        // counts; a wrong offset would join these faces to cube corners and spoil closedness or
        // winding.
        expectOutwardWinding(part, true, 0);
    }
}

} // namespace
