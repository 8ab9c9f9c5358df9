// Primitives as engine meshes: indices, strips and fans against triangles
// worked out by hand, flat normals, texture coordinate sets and
// KHR_texture_transform, and the faults of what cannot be built.
#include "GltfTestBytes.h"

#include "Vo3d/gltf/VoGltfPrimitive.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace Vo3d;
using namespace Vo3d::gltf;
using namespace gltftest;
using std::string;

namespace {

// The position indices of a face's three corners, in order. A std::array compares with ==, so
// whole triangle lists can be checked at once.
typedef std::array<size_t, 3> TTri;
// Only text for the fault messages: the fixture's primitive is kept outside the document's meshes,
// so no mesh has to exist at this path.
const string K_path = "meshes[0].primitives[1]";

// A document of one primitive, attributes and indices added one by one.
class CPrimFix : public CDocFix {
public:
    // Attribute sName over data: an accessor of count elements.
    void attrib(const string& sName, const CBytes& data, uint32_t comp, uint32_t nComp, uint64_t count,
                uint32_t stride = 0, bool isNorm = false)
    {
        // The accessor must be added before lastAccessor is asked for its index. Accessors are
        // numbered in the order of these calls, and the tests that patch m_accessors[0] or expect
        // "accessors[2]" depend on that.
        addAccessor(addView(data, stride), comp, nComp, count).m_isNormalized = isNorm;
        m_prim.m_attribs.push_back({sName, lastAccessor()});
    }
    void positions(const std::vector<TVec3>& ps)
    {
        // Tightly packed, 12 bytes for each position, hence no stride.
        CBytes b;
        for (const TVec3& p : ps)
            b.f32(p.x).f32(p.y).f32(p.z);
        attrib("POSITION", b, K_f32, 3, ps.size());
    }
    // Float VEC2 coordinates (u, u + 0.5) for u = first, first + 1, ...
    void texCoords(const string& sName, float first, size_t n)
    {
        CBytes b;
        for (size_t i = 0; i < n; i++)
            b.f32(first + (float)i).f32(first + (float)i + 0.5f);
        attrib(sName, b, K_f32, 2, n);
    }
    void indices(const std::vector<uint32_t>& idx)
    {
        // Written as 16-bit values, so a test cannot use indices above 65535 through this helper.
        CBytes b;
        for (uint32_t i : idx)
            b.u16(i);
        addAccessor(addView(b), K_u16, 1, idx.size());
        // The primitive has one index accessor, so a second call would replace the first.
        m_prim.m_indices = lastAccessor();
    }
    // load() has to succeed before the primitive is built from the buffers, so all changes to the
    // document and the primitive must be made before this call. Either step reports through
    // m_fault. A null pTex stands for a primitive without a texture reference.
    bool build(const TTexRef* pTex = nullptr)
    {
        return load() && buildPrimitive(m_doc, m_bufs, m_prim, K_path, pTex, m_mesh, m_fault);
    }
    // Reads the position indices of corners 0 to 2 only. Faces have a fourth corner, which
    // triangles leave at zero.
    std::vector<TTri> triangles() const
    {
        std::vector<TTri> t;
        for (const TMeshData::TFaceIdx& f : m_mesh.m_faces.getAry())
            t.push_back({f.m_verts[0].m_vi, f.m_verts[1].m_vi, f.m_verts[2].m_vi});
        return t;
    }

    TPrimitive m_prim;
    // Filled by build(). A refused primitive must leave it empty, which the fault test checks.
    TMeshData m_mesh;
};

// Positions p(i) = (i, i * i, 0): no three of them on a line.
std::vector<TVec3> curve(size_t n)
{
    // With no three points on a line, no triangle taken from the curve is degenerate, whichever
    // vertices a strip or fan combines.
    std::vector<TVec3> ps;
    for (size_t i = 0; i < n; i++)
        ps.emplace_back((float)i, (float)(i * i), 0.0f);
    return ps;
}

// The tolerance is absolute. It absorbs rounding in normals and small coordinates, but for a value
// such as 32768, where floats are about 0.004 apart, it demands the exact number.
void expectVec(const TVec3& got, const TVec3& want, const string& sWhat)
{
    EXPECT_NEAR(got.x, want.x, 1e-6) << sWhat;
    EXPECT_NEAR(got.y, want.y, 1e-6) << sWhat;
    EXPECT_NEAR(got.z, want.z, 1e-6) << sWhat;
}

void expectUv(const TVec2& got, const TVec2& want, const string& sWhat)
{
    EXPECT_NEAR(got.x, want.x, 1e-6) << sWhat;
    EXPECT_NEAR(got.y, want.y, 1e-6) << sWhat;
}

//--------------------------------------------------------------------------
// Triangles
//--------------------------------------------------------------------------

TEST(GltfPrimitive, IndexedTrianglesShareTheirVertices)
{
    CPrimFix fix;
    fix.positions({TVec3(0, 0, 0), TVec3(1, 0, 0), TVec3(0, 1, 0), TVec3(1, 1, 0)});
    // 4 vertices of 3 components of 4 bytes, 48 bytes in all. Normals worked out from these
    // positions would be unit vectors along z, so zeros in the result prove that the attribute was
    // used.
    fix.attrib("NORMAL", CBytes().fill(4 * 3 * 4), K_f32, 3, 4); // zeros: read, not worked out
    fix.texCoords("TEXCOORD_0", 0.0f, 4);
    fix.indices({0, 1, 2, 2, 1, 3});
    ASSERT_TRUE(fix.build()) << fix.m_fault.text();
    // Corner order must survive as well as the choice of vertices, because it decides which way a
    // triangle faces.
    EXPECT_EQ(fix.triangles(), (std::vector<TTri>{{0, 1, 2}, {2, 1, 3}}));
    // Four vertices and not six: indexed vertices are shared, not written out again for each
    // corner.
    ASSERT_EQ(fix.m_mesh.m_verts.size(), 4u);
    expectVec(fix.m_mesh.m_verts.getAry()[3], TVec3(1, 1, 0), "position 3");
    ASSERT_EQ(fix.m_mesh.m_normals.size(), 4u);
    expectVec(fix.m_mesh.m_normals.getAry()[2], TVec3(0, 0, 0), "normal 2");
    ASSERT_EQ(fix.m_mesh.m_texCords.size(), 4u);
    expectUv(fix.m_mesh.m_texCords.getAry()[2], TVec2(2.0f, 2.5f), "coordinate 2");
    for (const TMeshData::TFaceIdx& f : fix.m_mesh.m_faces.getAry()) {
        for (int k = 0; k < 3; k++) {
            // glTF has a single index for all attributes of a vertex, so the coordinate and normal
            // indices of a corner repeat its position index.
            EXPECT_EQ(f.m_verts[k].m_ti, f.m_verts[k].m_vi);
            EXPECT_EQ(f.m_verts[k].m_ni, f.m_verts[k].m_vi);
        }
        // A triangle leaves the face's fourth corner at zero in all three indices.
        EXPECT_EQ(f.m_verts[3].m_vi + f.m_verts[3].m_ti + f.m_verts[3].m_ni, 0u);
    }
}

// Strips: triangle i is {v(i), v(i + 1 + i % 2), v(i + 2 - i % 2)}; fans:
// {v(i + 1), v(i + 2), v(0)}; leftovers are dropped.
TEST(GltfPrimitive, StripsAndFansBecomeTriangles)
{
    struct TCase {
        const char* name;
        uint32_t mode;
        size_t vertNum;
        std::vector<uint32_t> idx; // empty: none
        std::vector<TTri> want;
    };
    // For triangle 1 of a strip the rule gives {v(1), v(3), v(2)}, the swap that keeps the
    // winding. With indices, v is looked up in the list: the fan 4, 0, 1, 2 starts with {v(1),
    // v(2), v(0)} = {0, 1, 4}. A strip or fan of n has n - 2 triangles, and fewer than 3 vertices
    // must give none rather than wrap round below zero.
    const TCase cases[] = {
        {"triangles", K_triangles, 6, {}, {{0, 1, 2}, {3, 4, 5}}},
        {"triangles, 2 left over", K_triangles, 5, {}, {{0, 1, 2}}},
        {"indexed triangles, 1 left over", K_triangles, 5, {0, 1, 2, 3, 4, 0, 1}, {{0, 1, 2}, {3, 4, 0}}},
        {"strip", K_triStrip, 5, {}, {{0, 1, 2}, {1, 3, 2}, {2, 3, 4}}},
        {"strip of 6", K_triStrip, 6, {}, {{0, 1, 2}, {1, 3, 2}, {2, 3, 4}, {3, 5, 4}}},
        {"indexed strip", K_triStrip, 5, {4, 3, 2, 1, 0}, {{4, 3, 2}, {3, 1, 2}, {2, 1, 0}}},
        {"fan", K_triFan, 5, {}, {{1, 2, 0}, {2, 3, 0}, {3, 4, 0}}},
        {"indexed fan", K_triFan, 5, {4, 0, 1, 2}, {{0, 1, 4}, {1, 2, 4}}},
        {"strip of 2", K_triStrip, 2, {}, {}},
        {"fan of 2", K_triFan, 2, {}, {}},
        {"triangles of 0 indices", K_triangles, 3, {0, 1}, {}},
    };
    for (const TCase& c : cases) {
        CPrimFix fix;
        fix.positions(curve(c.vertNum));
        // Without an index accessor the vertices are taken in order, 0, 1, 2 and so on.
        if (!c.idx.empty())
            fix.indices(c.idx);
        fix.m_prim.m_mode = c.mode;
        // A primitive too short for a single triangle is not a fault: it builds and has no faces.
        ASSERT_TRUE(fix.build()) << c.name << ": " << fix.m_fault.text();
        EXPECT_EQ(fix.triangles(), c.want) << c.name;
    }
}

// A strip and a fan laid out counter-clockwise seen from +z: every triangle
// keeps that winding, so every flat normal is +z.
TEST(GltfPrimitive, StripsAndFansKeepTheirWinding)
{
    // A zigzag going up. Triangle 1 is {1, 3, 2}, that is (1, 0), (1, 1), (0, 1), and faces +z;
    // taken as {1, 2, 3} it would face -z, so a missing swap shows up in every second normal.
    const std::vector<TVec3> strip = {TVec3(0, 0, 0), TVec3(1, 0, 0), TVec3(0, 1, 0), TVec3(1, 1, 0), TVec3(0, 2, 0),
                                      TVec3(1, 2, 0)};
    // The first point is the centre and the others go round it counter-clockwise from the right to
    // the left.
    const std::vector<TVec3> fan = {TVec3(0, 0, 0), TVec3(1, 0, 0), TVec3(1, 1, 0), TVec3(0, 1, 0), TVec3(-1, 1, 0),
                                    TVec3(-1, 0, 0)};
    for (const uint32_t mode : {(uint32_t)K_triStrip, (uint32_t)K_triFan}) {
        CPrimFix fix;
        fix.positions(mode == K_triStrip ? strip : fan);
        fix.m_prim.m_mode = mode;
        ASSERT_TRUE(fix.build()) << fix.m_fault.text();
        // One normal per triangle, and 6 vertices make 4 triangles as a strip and as a fan.
        ASSERT_EQ(fix.m_mesh.m_normals.size(), 4u) << mode;
        for (const TVec3& n : fix.m_mesh.m_normals.getAry())
            expectVec(n, TVec3(0, 0, 1), "mode " + std::to_string(mode));
    }
}

// Without NORMAL each triangle gets its own unit normal, the cross product
// of (p1 - p0, p2 - p0), at all three corners.
TEST(GltfPrimitive, FlatNormals)
{
    // Just below the largest float, about 3.4e38, so the coordinates themselves are finite and
    // only the arithmetic on them can overflow.
    const float K_big = 3e38f;
    struct TCase {
        const char* name;
        TVec3 p[3];
        TVec3 want;
    };
    // Triangles without area have a zero cross product and no direction, so they fall back to +z.
    // The tiny triangle must not be mistaken for one of them: (0, 1e-30, 0) x (1e-30, 0, 0) points
    // along -z, and -z is expected although its length is far below what a float can hold.
    const TCase cases[] = {
        {"xy plane", {TVec3(0, 0, 0), TVec3(1, 0, 0), TVec3(0, 1, 0)}, TVec3(0, 0, 1)},
        // (0, 0, 2) x (0, 2, 0) = (0 * 0 - 2 * 2, 2 * 0 - 0 * 0, 0) = (-4, 0, 0)
        {"yz plane", {TVec3(0, 0, 0), TVec3(0, 0, 2), TVec3(0, 2, 0)}, TVec3(-1, 0, 0)},
        // (0, 0, 3) x (4, 0, 0) = (0, 3 * 4, 0)
        {"off the origin", {TVec3(1, 1, 1), TVec3(1, 1, 4), TVec3(5, 1, 1)}, TVec3(0, 1, 0)},
        // (3, 4, 0) x (0, 0, 1) = (4, -3, 0), length 5
        {"slanted", {TVec3(0, 0, 0), TVec3(3, 4, 0), TVec3(0, 0, 1)}, TVec3(0.8f, -0.6f, 0)},
        // Differences of 6e38 and their products do not fit a float.
        {"huge", {TVec3(-K_big, -K_big, 0), TVec3(K_big, -K_big, 0), TVec3(-K_big, K_big, 0)}, TVec3(0, 0, 1)},
        {"huge, turned", {TVec3(-K_big, -K_big, 0), TVec3(-K_big, K_big, 0), TVec3(K_big, -K_big, 0)},
         TVec3(0, 0, -1)},
        // A cross product of 1e-60 has no float.
        {"tiny", {TVec3(0, 0, 0), TVec3(0, 1e-30f, 0), TVec3(1e-30f, 0, 0)}, TVec3(0, 0, -1)},
        {"on a line", {TVec3(0, 0, 0), TVec3(1, 1, 1), TVec3(2, 2, 2)}, TVec3(0, 0, 1)},
        {"one point twice", {TVec3(1, 2, 3), TVec3(1, 2, 3), TVec3(0, 0, 0)}, TVec3(0, 0, 1)},
    };
    CPrimFix fix;
    // All cases go into one primitive without indices, three vertices each, so triangle t and
    // normal t belong to case t.
    std::vector<TVec3> ps;
    for (const TCase& c : cases)
        ps.insert(ps.end(), c.p, c.p + 3);
    fix.positions(ps);
    ASSERT_TRUE(fix.build()) << fix.m_fault.text();
    const size_t n = sizeof cases / sizeof cases[0];
    ASSERT_EQ(fix.m_mesh.m_faces.size(), n);
    ASSERT_EQ(fix.m_mesh.m_normals.size(), n);
    for (size_t t = 0; t < n; t++) {
        expectVec(fix.m_mesh.m_normals.getAry()[t], cases[t].want, cases[t].name);
        // Worked out normals are indexed by triangle, unlike normals read from the file, which
        // share the vertex index.
        for (int k = 0; k < 3; k++)
            EXPECT_EQ(fix.m_mesh.m_faces.getAry()[t].m_verts[k].m_ni, t) << cases[t].name;
    }
}

// KHR_mesh_quantization: positions as signed shorts (stride 8), texture
// coordinates as normalized unsigned bytes (stride 4).
TEST(GltfPrimitive, ReadsQuantizedAttributes)
{
    CPrimFix fix;
    // Three shorts and two bytes of padding make the stride of 8. The last element ends without
    // padding, so the data is 8 + 8 + 6 = 22 bytes long and a reader must not ask for 24. The
    // shorts are not normalized, so -32768 stays -32768.
    fix.attrib("POSITION",
               CBytes().i16(1).i16(-2).i16(300).i16(0).i16(-32768).i16(0).i16(5).i16(0).i16(7).i16(8).i16(9),
               K_i16, 3, 3, 8);
    // Two bytes of data and two of padding for each coordinate. Normalized bytes are divided by
    // 255: 51 becomes 0.2 and 102 becomes 0.4.
    fix.attrib("TEXCOORD_0", CBytes().u8(0).u8(255).u16(0).u8(51).u8(102).u16(0).u8(255).u8(0), K_u8, 2, 3, 4, true);
    ASSERT_TRUE(fix.build()) << fix.m_fault.text();
    ASSERT_EQ(fix.m_mesh.m_verts.size(), 3u);
    expectVec(fix.m_mesh.m_verts.getAry()[0], TVec3(1, -2, 300), "position 0");
    expectVec(fix.m_mesh.m_verts.getAry()[1], TVec3(-32768, 0, 5), "position 1");
    expectVec(fix.m_mesh.m_verts.getAry()[2], TVec3(7, 8, 9), "position 2");
    ASSERT_EQ(fix.m_mesh.m_texCords.size(), 3u);
    expectUv(fix.m_mesh.m_texCords.getAry()[0], TVec2(0, 1), "coordinate 0");
    expectUv(fix.m_mesh.m_texCords.getAry()[1], TVec2(0.2f, 0.4f), "coordinate 1");
    expectUv(fix.m_mesh.m_texCords.getAry()[2], TVec2(1, 0), "coordinate 2");
}

//--------------------------------------------------------------------------
// Texture coordinates
//--------------------------------------------------------------------------

TTexRef texRef(uint32_t texCoord, bool hasTransform = false, int transformTexCoord = -1)
{
    TTexRef r;
    r.m_texture = 0;
    r.m_texCoord = texCoord;
    r.m_hasTransform = hasTransform;
    // At -1 the transform names no set and the reference's own texCoord stays in force; otherwise
    // the transform's set takes its place.
    r.m_transform.m_texCoord = transformTexCoord;
    return r;
}

// TEXCOORD_0 holds (0, 0.5), (1, 1.5), (2, 2.5); TEXCOORD_1 (10, 10.5), ...
TEST(GltfPrimitive, TakesTheReferencedCoordinateSet)
{
    // The reference names set 0 and its transform set 1, so the expected values show both that the
    // transform's choice wins and that the offset is applied: (10, 10.5) + (0.5, 0.25) = (10.5,
    // 10.75).
    TTexRef shifted = texRef(0, true, 1);
    shifted.m_transform.m_offset = TVec2(0.5f, 0.25f);
    struct TCase {
        const char* name;
        bool hasRef;
        TTexRef ref;
        std::vector<TVec2> want; // empty: no coordinates
    };
    // Set 1 starts at 10, so the values alone tell which set was read. Without a texture reference
    // set 0 is taken. A reference to a set that the primitive lacks is no fault: the mesh is built
    // without coordinates.
    const TCase cases[] = {
        {"no texture", false, TTexRef(), {TVec2(0, 0.5f), TVec2(1, 1.5f), TVec2(2, 2.5f)}},
        {"set 0", true, texRef(0), {TVec2(0, 0.5f), TVec2(1, 1.5f), TVec2(2, 2.5f)}},
        {"set 1", true, texRef(1), {TVec2(10, 10.5f), TVec2(11, 11.5f), TVec2(12, 12.5f)}},
        {"transform without texCoord", true, texRef(1, true), {TVec2(10, 10.5f), TVec2(11, 11.5f), TVec2(12, 12.5f)}},
        {"transform picking set 1, moved", true, shifted,
         {TVec2(10.5f, 10.75f), TVec2(11.5f, 11.75f), TVec2(12.5f, 12.75f)}},
        {"set 2, absent", true, texRef(2), {}},
    };
    for (const TCase& c : cases) {
        CPrimFix fix;
        fix.positions(curve(3));
        fix.texCoords("TEXCOORD_0", 0.0f, 3);
        fix.texCoords("TEXCOORD_1", 10.0f, 3);
        ASSERT_TRUE(fix.build(c.hasRef ? &c.ref : nullptr)) << c.name << ": " << fix.m_fault.text();
        ASSERT_EQ(fix.m_mesh.m_texCords.size(), c.want.size()) << c.name;
        for (size_t i = 0; i < c.want.size(); i++)
            expectUv(fix.m_mesh.m_texCords.getAry()[i], c.want[i], c.name);
        ASSERT_EQ(fix.m_mesh.m_faces.size(), 1u) << c.name;
        // The corner's coordinate index equals its vertex index even when there are no coordinates
        // at all, so code that uses the mesh has to look at the size of m_texCords before it
        // follows m_ti.
        EXPECT_EQ(fix.m_mesh.m_faces.getAry()[0].m_verts[2].m_ti, 2u) << c.name;
    }
}

// The extension's examples. "offset (0, 1), rotation pi / 2, scale 0.5:
// the lower left quarter, turned clockwise": the corners (0, 0), (1, 0),
// (0, 1), (1, 1) of the coordinates land on the quarter's corners, the top
// left (0, 0) on its bottom left (0, 1) and the top right (1, 0) on its top
// left (0, 0.5), which turns the picture clockwise. "offset (0, 1), scale
// (1, -1)" turns v upside down: v -> 1 - v.
TEST(GltfTexTransform, MatchesTheExtensionsExamples)
{
    // The order is scale, rotate, offset. For (1, 0): scaled to (0.5, 0), turned to (0, -0.5),
    // moved by (0, 1) to (0, 0.5).
    TTexTransform quarter;
    quarter.m_offset = TVec2(0, 1);
    // Pi / 2 rounded to a float has a cosine that is not quite zero, which is why the results are
    // compared with a tolerance.
    quarter.m_rotation = 1.57079632679f;
    quarter.m_scale = TVec2(0.5f, 0.5f);
    TTexTransform flipV;
    flipV.m_offset = TVec2(0, 1);
    flipV.m_scale = TVec2(1, -1);
    TTexTransform moved;
    moved.m_offset = TVec2(0.5f, 0.25f);
    moved.m_scale = TVec2(2, 3);
    // Only the rotation is set here, so the result also depends on the defaults: scale 1 and
    // offset 0.
    TTexTransform half;
    half.m_rotation = 3.14159265359f;
    TTexTransform quarterTurn;
    quarterTurn.m_rotation = 1.57079632679f;
    const TTexTransform identity;
    struct TCase {
        const char* name;
        // A reference, so the transforms above must stay alive as long as the table does.
        const TTexTransform& tr;
        TVec2 uv, want;
    };
    const TCase cases[] = {
        {"identity", identity, TVec2(0.3f, 0.7f), TVec2(0.3f, 0.7f)},
        {"quarter (0, 0)", quarter, TVec2(0, 0), TVec2(0, 1)},
        {"quarter (1, 0)", quarter, TVec2(1, 0), TVec2(0, 0.5f)},
        {"quarter (0, 1)", quarter, TVec2(0, 1), TVec2(0.5f, 1)},
        {"quarter (1, 1)", quarter, TVec2(1, 1), TVec2(0.5f, 0.5f)},
        {"flip v", flipV, TVec2(0.25f, 0.25f), TVec2(0.25f, 0.75f)},
        {"flip v (0, 0)", flipV, TVec2(0, 0), TVec2(0, 1)},
        // Scale, then offset: (2 * 1 + 0.5, 3 * 1 + 0.25).
        {"scale and offset", moved, TVec2(1, 1), TVec2(2.5f, 3.25f)},
        {"half turn", half, TVec2(1, 0.5f), TVec2(-1, -0.5f)},
        // Counter-clockwise as shown, v pointing down: the right (1, 0)
        // goes up to (0, -1).
        {"quarter turn", quarterTurn, TVec2(1, 0), TVec2(0, -1)},
    };
    for (const TCase& c : cases)
        expectUv(applyTexTransform(c.tr, c.uv), c.want, c.name);
}

//--------------------------------------------------------------------------
// Faults
//--------------------------------------------------------------------------

TEST(GltfPrimitive, RefusesWithThePath)
{
    const float K_nan = std::numeric_limits<float>::quiet_NaN();
    struct TCase {
        const char* name;
        // The position accessor is 0 and the coordinate accessor 1, so whatever a case adds itself
        // becomes accessor 2.
        std::function<void(CPrimFix&)> setUp; // on top of 3 positions and TEXCOORD_0
        string path;
        string why;
    };
    // Faults in how the primitive uses an accessor carry the primitive's path, while faults in the
    // accessor's own data carry "accessors[i]". With 3 vertices the largest valid index is 2, so 3
    // is refused. The shortened view holds 32 bytes where 3 positions need 36.
    const TCase cases[] = {
        {"no POSITION", [](CPrimFix& f) { f.m_prim.m_attribs.erase(f.m_prim.m_attribs.begin()); },
         K_path + ".attributes", "no POSITION"},
        {"POSITION as VEC4", [](CPrimFix& f) { f.m_doc.m_accessors[0].m_nComp = 4; }, K_path + ".attributes.POSITION",
         "VEC3"},
        {"POSITION as MAT3", [](CPrimFix& f) { f.m_doc.m_accessors[0].m_isMatrix = true; },
         K_path + ".attributes.POSITION", "VEC3"},
        {"NORMAL as VEC4", [](CPrimFix& f) { f.attrib("NORMAL", CBytes().fill(48), K_f32, 4, 3); },
         K_path + ".attributes.NORMAL", "VEC3"},
        {"TEXCOORD_0 as VEC3", [](CPrimFix& f) { f.m_doc.m_accessors[1].m_nComp = 3; },
         K_path + ".attributes.TEXCOORD_0", "VEC2"},
        {"NORMAL short", [](CPrimFix& f) { f.attrib("NORMAL", CBytes().fill(24), K_f32, 3, 2); },
         K_path + ".attributes.NORMAL", "count 2 differs from POSITION's 3"},
        {"COLOR_0 long", [](CPrimFix& f) { f.attrib("COLOR_0", CBytes().fill(64), K_f32, 4, 4); },
         K_path + ".attributes.COLOR_0", "count 4"},
        {"index out of range", [](CPrimFix& f) { f.indices({0, 1, 3}); }, "accessors[2]", "index 3"},
        {"lines", [](CPrimFix& f) { f.m_prim.m_mode = K_lines; }, K_path + ".mode", "no triangles"},
        {"NaN position",
         [&](CPrimFix& f) {
             // A replacement for the position data of the same 36 bytes. The NaN sits at byte 16,
             // the y of position 1, so a check of the first element alone would miss it.
             f.m_doc.m_accessors[0].m_bufferView = f.addView(CBytes().fill(16).f32(K_nan).fill(16));
         },
         "accessors[0]", "non-finite"},
        {"POSITION past its view", [](CPrimFix& f) { f.m_doc.m_views[0].m_byteLength = 32; },
         "accessors[0].count", "pass the end"},
    };
    for (const TCase& c : cases) {
        CPrimFix fix;
        fix.positions(curve(3));
        fix.texCoords("TEXCOORD_0", 0.0f, 3);
        // The changes come before build(), which loads the document as it stands at that moment.
        c.setUp(fix);
        EXPECT_FALSE(fix.build()) << c.name;
        expectFault(fix.m_fault, c.path, c.why, c.name);
        // A refusal must not leave a partly built mesh behind: vertices, faces and coordinates are
        // all still empty.
        EXPECT_EQ(fix.m_mesh.m_verts.size() + fix.m_mesh.m_faces.size() + fix.m_mesh.m_texCords.size(), 0u)
            << c.name;
    }
}

// 2^40 positions without a buffer view: refused before any allocation.
TEST(GltfPrimitive, RefusesHugeVertexCounts)
{
    CPrimFix fix;
    // Without a view there is no byte length that could limit the count, so only the reading limit
    // stands between this number and an allocation of 2^40 * 12 bytes, about 12 TiB.
    fix.addAccessor(K_none, K_f32, 3, uint64_t(1) << 40);
    // Added by hand because attrib() would also create a view. The 0 is the index of the accessor
    // just made.
    fix.m_prim.m_attribs.push_back({"POSITION", 0});
    EXPECT_FALSE(fix.build());
    expectFault(fix.m_fault, "accessors[0].count", "reading limit", "2^40 positions");
}

} // namespace
