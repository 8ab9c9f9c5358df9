// Accessors (component types, strides, matrices, sparse, refusals) and
// primitives (indices, strips, fans, flat normals, texture coordinates and
// their transform).
#include "GltfTestBytes.h"

#include "Vo3d/gltf/VoGltfAccessor.h"
#include "Vo3d/gltf/VoGltfPrimitive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace Vo3d;
using namespace Vo3d::gltf;
using namespace gltftest;
using std::string;

namespace {

// Decoded values lie flat, element after element, so three VEC3 elements give nine floats.
// Normalized integers come out already scaled, and matrix padding is gone.
typedef std::vector<float> TFloats;

// Reads accessor a of fix (loading its buffers first).
bool readAll(CDocFix& fix, size_t a, TFloats& out)
{
    // The && keeps readFloats from running on buffers that failed to load; out then stays as the
    // caller left it. A test that reads a second accessor calls readFloats directly, since the
    // buffers are loaded by then.
    return fix.load() && readFloats(fix.m_doc, fix.m_bufs, a, out, fix.m_fault);
}

void expectFloats(const TFloats& got, const TFloats& want, const string& sWhat)
{
    // A size mismatch leaves this helper before the loop can index past the end of want. It does
    // not end the calling test, which goes on after the call.
    ASSERT_EQ(got.size(), want.size()) << sWhat;
    // EXPECT_FLOAT_EQ allows 4 units in the last place, so quotients such as 1 / 127.0f need not
    // match bit for bit.
    for (size_t i = 0; i < got.size(); i++)
        EXPECT_FLOAT_EQ(got[i], want[i]) << sWhat << " value " << i;
}

//--------------------------------------------------------------------------
// Component types
//--------------------------------------------------------------------------

// Each type at its extremes, as stored and normalized (signed: c / max,
// clamped at -1; unsigned: c / max).
TEST(GltfAccessor, DecodesEveryComponentType)
{
    // These are scalars, so the size of want is also the accessor's element count.
    struct TCase {
        const char* name;
        uint32_t comp;
        bool isNorm;
        CBytes data;
        TFloats want;
    };
    // The signed normalized rows hold both lowest values on purpose: -128 / 127 is about -1.008
    // and is clamped to -1, while -127 / 127 is -1 exactly, so two different bytes decode to the
    // same float.
    const TCase cases[] = {
        {"i8", K_i8, false, CBytes().i8(-128).i8(-1).i8(0).i8(127), {-128, -1, 0, 127}},
        {"i8 norm", K_i8, true, CBytes().i8(-128).i8(-127).i8(-1).i8(64).i8(127),
         {-1, -1, -1 / 127.0f, 64 / 127.0f, 1}},
        {"u8", K_u8, false, CBytes().u8(0).u8(1).u8(128).u8(255), {0, 1, 128, 255}},
        {"u8 norm", K_u8, true, CBytes().u8(0).u8(1).u8(128).u8(255), {0, 1 / 255.0f, 128 / 255.0f, 1}},
        {"i16", K_i16, false, CBytes().i16(-32768).i16(-2).i16(300).i16(32767), {-32768, -2, 300, 32767}},
        {"i16 norm", K_i16, true, CBytes().i16(-32768).i16(-32767).i16(1).i16(32767), {-1, -1, 1 / 32767.0f, 1}},
        {"u16", K_u16, false, CBytes().u16(0).u16(258).u16(65535), {0, 258, 65535}},
        {"u16 norm", K_u16, true, CBytes().u16(0).u16(1).u16(65535), {0, 1 / 65535.0f, 1}},
        // 2^32 - 1 has no float of its own: it rounds to 2^32.
        {"u32", K_u32, false, CBytes().u32(0).u32(70000).u32(16777216).u32(0xFFFFFFFF),
         {0, 70000, 16777216, 4294967296.0f}},
        {"f32", K_f32, false, CBytes().f32(0.5f).f32(-2.25f).f32(1e-30f).f32(3.4e38f), {0.5f, -2.25f, 1e-30f, 3.4e38f}},
    };
    // A fresh fixture per case makes the accessor under test number 0 and keeps a fault from one
    // case out of the next.
    for (const TCase& c : cases) {
        CDocFix fix;
        fix.addAccessor(fix.addView(c.data), c.comp, 1, c.want.size()).m_isNormalized = c.isNorm;
        TFloats out;
        // ASSERT ends the whole test, so the cases after a failed read are not run; the name in
        // the message tells which one stopped it.
        ASSERT_TRUE(readAll(fix, 0, out)) << c.name << ": " << fix.m_fault.text();
        expectFloats(out, c.want, c.name);
    }
}

//--------------------------------------------------------------------------
// Strides and offsets
//--------------------------------------------------------------------------

// Two attributes interleaved in one view of stride 16: a float VEC3 at 0
// and a normalized unsigned short VEC2 at 12.
TEST(GltfAccessor, FollowsTheViewStride)
{
    CDocFix fix;
    // Each vertex takes 12 bytes of floats and 4 bytes of shorts, 16 in all. The second coordinate
    // pair therefore starts at 12 + 16 = 28 and reads 65535, 0, which normalizes to 1, 0.
    const size_t v = fix.addView(CBytes()
                                     .f32(1).f32(2).f32(3).u16(0).u16(65535)
                                     .f32(4).f32(5).f32(6).u16(65535).u16(0)
                                     .f32(7).f32(8).f32(9).u16(0).u16(0),
                                 16);
    fix.addAccessor(v, K_f32, 3, 3);
    fix.addAccessor(v, K_u16, 2, 3, 12).m_isNormalized = true;
    TFloats pos, uv;
    ASSERT_TRUE(readAll(fix, 0, pos)) << fix.m_fault.text();
    // Both accessors share the one view and the buffers loaded by the read above, so this goes
    // straight to readFloats.
    ASSERT_TRUE(readFloats(fix.m_doc, fix.m_bufs, 1, uv, fix.m_fault)) << fix.m_fault.text();
    expectFloats(pos, {1, 2, 3, 4, 5, 6, 7, 8, 9}, "positions");
    expectFloats(uv, {0, 1, 1, 0, 0, 0}, "coordinates");
}

// A quantized normal: signed bytes, VEC3 in a stride of 4; the last element
// needs only its 3 bytes.
TEST(GltfAccessor, ReadsQuantizedVectorsInAStride)
{
    CDocFix fix;
    // The view is 7 bytes long, not 8: the second element starts at 4 and ends at 7. A check for
    // count * stride bytes would wrongly refuse it. The 99 is the gap between elements and must
    // not show up in the result.
    const size_t v = fix.addView(CBytes().i8(127).i8(0).i8(-127).i8(99).i8(0).i8(-128).i8(0), 4);
    fix.addAccessor(v, K_i8, 3, 2).m_isNormalized = true;
    TFloats out;
    ASSERT_TRUE(readAll(fix, 0, out)) << fix.m_fault.text();
    expectFloats(out, {1, 0, -1, 0, -1, 0}, "normals");
}

// Matrix columns start on 4 bytes: 1-byte MAT2 and MAT3 and 2-byte MAT3
// carry padding at the end of each column; the last element may stop
// after its last value.
TEST(GltfAccessor, SkipsMatrixColumnPadding)
{
    // The element count is not stored but derived from want: 8 values at 4 components make 2
    // matrices.
    struct TCase {
        const char* name;
        uint32_t comp;
        uint32_t nComp;
        CBytes data;
        TFloats want;
    };
    // In the first row a column of 2 bytes is padded to 4, so a matrix takes 8 bytes and the
    // second one has its values at 8, 9, 12 and 13; the view ends there, at 14 bytes. The filler
    // 0xEE would decode as 238 or -18, values that no row expects, so a column read without its
    // padding is caught. The 4-byte columns of the byte MAT4 and the float MAT2 need no filler.
    const TCase cases[] = {
        {"mat2 u8", K_u8, 4, CBytes().u8(1).u8(2).u16(0xEEEE).u8(3).u8(4).u16(0xEEEE)
                                    .u8(5).u8(6).u16(0xEEEE).u8(7).u8(8),
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"mat3 i8", K_i8, 9, CBytes().i8(1).i8(2).i8(3).u8(0xEE).i8(-4).i8(5).i8(6).u8(0xEE).i8(7).i8(8).i8(-9).u8(0xEE)
                                    .i8(10).i8(11).i8(12).u8(0xEE).i8(13).i8(14).i8(15).u8(0xEE).i8(16).i8(17).i8(18),
         {1, 2, 3, -4, 5, 6, 7, 8, -9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
        {"mat3 u16", K_u16, 9, CBytes().u16(1).u16(2).u16(3).u16(0xEEEE).u16(4).u16(5).u16(6).u16(0xEEEE)
                                    .u16(7).u16(8).u16(9).u16(0xEEEE),
         {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"mat4 u8 (no padding)", K_u8, 16, CBytes().u32(0x04030201).u32(0x08070605).u32(0x0C0B0A09).u32(0x100F0E0D),
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"mat2 f32", K_f32, 4, CBytes().f32(1).f32(2).f32(3).f32(4), {1, 2, 3, 4}},
    };
    for (const TCase& c : cases) {
        CDocFix fix;
        // m_isMatrix is what tells a MAT2 from a VEC4, as both have 4 components. Without it the
        // values would be taken as packed and the filler read as data.
        fix.addAccessor(fix.addView(c.data), c.comp, c.nComp, c.want.size() / c.nComp).m_isMatrix = true;
        TFloats out;
        ASSERT_TRUE(readAll(fix, 0, out)) << c.name << ": " << fix.m_fault.text();
        expectFloats(out, c.want, c.name);
    }
}

//--------------------------------------------------------------------------
// Sparse and no buffer view
//--------------------------------------------------------------------------

TEST(GltfAccessor, SparseValuesReplaceTheirElements)
{
    CDocFix fix;
    // Elements are the pairs (0, 0) to (3, 3), so a pair written to the wrong place can be told
    // from the number it replaced.
    const size_t base = fix.addView(CBytes().f32(0).f32(0).f32(1).f32(1).f32(2).f32(2).f32(3).f32(3));
    const size_t idx = fix.addView(CBytes().u16(0xEEEE).u16(1).u16(3)); // from byte 2
    const size_t val = fix.addView(CBytes().f32(10).f32(11).f32(30).f32(31));
    TAccessor& a = fix.addAccessor(base, K_f32, 2, 4);
    a.m_hasSparse = true;
    a.m_sparse.m_count = 2;
    a.m_sparse.m_idxView = idx;
    // The offset steps over the 0xEEEE filler, leaving indices 1 and 3. Reading from byte 0 would
    // give 61166 first, far outside the 4 elements.
    a.m_sparse.m_idxOffset = 2;
    a.m_sparse.m_idxComp = K_u16;
    a.m_sparse.m_valView = val;
    TFloats out;
    ASSERT_TRUE(readAll(fix, 0, out)) << fix.m_fault.text();
    // Replacement works on whole elements: the first value pair goes to element 1 and the second
    // to element 3, while elements 0 and 2 keep what the base view holds.
    expectFloats(out, {0, 0, 10, 11, 2, 2, 30, 31}, "sparse over a view");
}

TEST(GltfAccessor, NoViewGivesZeros)
{
    CDocFix fix;
    fix.addAccessor(K_none, K_f32, 3, 2);
    // Indices 0 and 4 are the first and last of the 5 elements, so both ends of the valid range
    // are written and the three between must stay zero.
    const size_t idx = fix.addView(CBytes().u8(0).u8(4));
    const size_t val = fix.addView(CBytes().u8(7).u8(9));
    TAccessor& a = fix.addAccessor(K_none, K_u8, 1, 5);
    a.m_hasSparse = true;
    a.m_sparse.m_count = 2;
    a.m_sparse.m_idxView = idx;
    a.m_sparse.m_idxComp = K_u8;
    a.m_sparse.m_valView = val;
    TFloats zeros, sparse;
    ASSERT_TRUE(readAll(fix, 0, zeros)) << fix.m_fault.text();
    ASSERT_TRUE(readFloats(fix.m_doc, fix.m_bufs, 1, sparse, fix.m_fault)) << fix.m_fault.text();
    expectFloats(zeros, {0, 0, 0, 0, 0, 0}, "zeros");
    expectFloats(sparse, {7, 0, 0, 0, 9}, "sparse over zeros");
}

TEST(GltfAccessor, RefusesBadSparse)
{
    // Each row aims at one rule and keeps the other sizes sufficient. Three 16-bit indices need 6
    // bytes where the view has 4, but their 12 value bytes are there, so the indices are at fault;
    // two floats need 8 bytes where 7 are given, with both indices present. The misaligned index
    // at byte 1 does fit its 3-byte view, so alignment alone refuses it. An index of 4 is one past
    // the last of the 4 base elements.
    struct TCase {
        const char* name;
        CBytes indices;
        uint32_t idxComp;
        uint64_t idxOffset;
        uint64_t count; // sparse count
        size_t valBytes;
        string path;
        string why;
    };
    // The base: 4 floats; values: valBytes bytes of 1.0f.
    const TCase cases[] = {
        {"repeated index", CBytes().u8(1).u8(1), K_u8, 0, 2, 8, "accessors[0].sparse.indices", "does not rise"},
        {"falling index", CBytes().u16(3).u16(1), K_u16, 0, 2, 8, "accessors[0].sparse.indices", "does not rise"},
        {"index == count", CBytes().u32(1).u32(4), K_u32, 0, 2, 8, "accessors[0].sparse.indices", "out of range"},
        {"more than count", CBytes().u8(0).u8(1).u8(2).u8(3).u8(4), K_u8, 0, 5, 20, "accessors[0].sparse.count",
         "5 sparse elements"},
        {"indices past the view", CBytes().u16(0).u16(1), K_u16, 0, 3, 12, "accessors[0].sparse.count", "pass the end"},
        {"values past the view", CBytes().u8(0).u8(1), K_u8, 0, 2, 7, "accessors[0].sparse.count", "pass the end"},
        {"indices offset past the view", CBytes().u8(0), K_u8, 2, 1, 4, "accessors[0].sparse.indices.byteOffset",
         "no room"},
        {"misaligned indices", CBytes().u8(0).u16(1), K_u16, 1, 1, 4, "accessors[0].sparse.indices.byteOffset",
         "multiple"},
        {"signed indices", CBytes().u8(0), K_i8, 0, 1, 4, "accessors[0].sparse.indices.componentType", "unsigned"},
    };
    for (const TCase& c : cases) {
        CDocFix fix;
        const size_t base = fix.addView(CBytes().f32(0).f32(0).f32(0).f32(0));
        const size_t idx = fix.addView(c.indices);
        CBytes vals;
        // Whole floats first, then the remainder as zero bytes: 7 bytes become one float and 3
        // bytes, which cuts the second value short.
        for (size_t i = 0; i < c.valBytes / 4; i++)
            vals.f32(1.0f);
        const size_t val = fix.addView(vals.fill(c.valBytes % 4, 0));
        TAccessor& a = fix.addAccessor(base, K_f32, 1, 4);
        a.m_hasSparse = true;
        // The values are positional and must follow the field order of the sparse struct: count,
        // index view, index offset, index component type, then value view.
        a.m_sparse = {c.count, idx, c.idxOffset, c.idxComp, val, 0};
        // The vector starts non-empty so that the emptiness check below proves that a refused read
        // clears it and leaves no stale or half-decoded values.
        TFloats out{5};
        EXPECT_FALSE(readAll(fix, 0, out)) << c.name;
        expectFault(fix.m_fault, c.path, c.why, c.name);
        EXPECT_TRUE(out.empty()) << c.name;
    }
}

//--------------------------------------------------------------------------
// Refusals
//--------------------------------------------------------------------------

TEST(GltfAccessor, RefusesWhatLeavesItsView)
{
    // At 12 bytes per float VEC3 this is far beyond the reading limit, and the product still fits
    // in 64 bits, so the refusal does not depend on overflow.
    const uint64_t K_huge = uint64_t(1) << 40;
    struct TCase {
        const char* name;
        uint32_t stride;
        uint32_t comp;
        uint32_t nComp;
        uint64_t count;
        uint64_t offset;
        uint64_t viewOffset; // of a 48-byte view in a 52-byte buffer
        string path;
        string why;
    };
    // Some rows guard the arithmetic itself. UINT64_MAX - 3 is a multiple of 4, so it passes
    // alignment, but adding the 4-byte element would wrap to 0. A count of 2^62 times 4 bytes per
    // decoded float wraps to 0 as well. The last row has 2^26 elements of 4 components, exactly
    // 2^30 bytes as floats: it passes the limit and must then be stopped by the view. With stride
    // 16, four VEC3 end at 3 * 16 + 12 = 60, past 48.
    const TCase cases[] = {
        {"one too many", 0, K_f32, 3, 5, 0, 0, "accessors[0].count", "pass the end of bufferViews[0] (48 bytes)"},
        {"offset pushes the last out", 0, K_f32, 3, 4, 4, 0, "accessors[0].count", "pass the end"},
        {"offset past the view", 0, K_f32, 1, 1, 48, 0, "accessors[0].byteOffset", "no room"},
        {"offset far past", 0, K_f32, 1, 1, UINT64_MAX - 3, 0, "accessors[0].byteOffset", "no room"},
        {"stride pushes the last out", 16, K_f32, 3, 4, 0, 0, "accessors[0].count", "16 bytes apart"},
        {"element wider than the stride", 12, K_f32, 4, 2, 0, 0, "accessors[0]", "byteStride 12"},
        {"misaligned offset", 0, K_f32, 1, 2, 2, 0, "accessors[0].byteOffset", "multiple of the component size 4"},
        {"misaligned view", 0, K_u16, 1, 2, 0, 1, "accessors[0]", "starts at"},
        {"count of 2^40", 0, K_f32, 3, K_huge, 0, 0, "accessors[0].count", "reading limit"},
        {"count of 2^62", 0, K_u8, 1, uint64_t(1) << 62, 0, 0, "accessors[0].count", "reading limit"},
        {"count at the limit, past the view", 0, K_u8, 4, (uint64_t(1) << 30) / 16, 0, 0, "accessors[0].count",
         "pass the end"},
    };
    for (const TCase& c : cases) {
        CDocFix fix;
        // The buffer is longer than the view, so an accessor that ends at byte 52 leaves its view
        // but not the buffer; this shows that the view is the bound. The spare bytes also let a
        // view start at 1 and still fit.
        fix.m_bin.fill(52, 0);
        fix.addRawView(c.viewOffset, 48, c.stride);
        fix.addAccessor(0, c.comp, c.nComp, c.count, c.offset);
        TFloats out{5};
        EXPECT_FALSE(readAll(fix, 0, out)) << c.name;
        expectFault(fix.m_fault, c.path, c.why, c.name);
        EXPECT_TRUE(out.empty()) << c.name;
    }
}

// Refused before anything is allocated: 2^40 VEC3 would be 12 TiB.
TEST(GltfAccessor, RefusesHugeCountsWithoutAView)
{
    CDocFix fix;
    fix.addAccessor(K_none, K_f32, 3, uint64_t(1) << 40);
    // The limit counts decoded floats, not stored bytes: a byte MAT4 is 16 bytes in a file but 64
    // as floats. This count is 2^24 + 1, one matrix more than 2^30 bytes hold.
    fix.addAccessor(K_none, K_u8, 16, (uint64_t(1) << 30) / 64 + 1).m_isMatrix = true;
    TFloats out;
    EXPECT_FALSE(readAll(fix, 0, out));
    expectFault(fix.m_fault, "accessors[0].count", "reading limit", "VEC3");
    // The fault of the first read is cleared so that the check below sees what the second read
    // reports.
    fix.m_fault = TFault();
    EXPECT_FALSE(readFloats(fix.m_doc, fix.m_bufs, 1, out, fix.m_fault));
    expectFault(fix.m_fault, "accessors[1].count", "reading limit", "MAT4");
}

TEST(GltfAccessor, RefusesNonFiniteFloats)
{
    const float K_inf = std::numeric_limits<float>::infinity();
    const float K_nan = std::numeric_limits<float>::quiet_NaN();
    // The bad value sits between two finite ones, so testing just the first or last component
    // would miss it.
    for (const float bad : {K_inf, -K_inf, K_nan}) {
        CDocFix fix;
        fix.addAccessor(fix.addView(CBytes().f32(1).f32(bad).f32(3)), K_f32, 3, 1);
        TFloats out;
        EXPECT_FALSE(readAll(fix, 0, out)) << bad;
        expectFault(fix.m_fault, "accessors[0]", "non-finite value", "in the view");
    }
    // In sparse values too.
    CDocFix fix;
    // With no base view the elements start as zeros, so the NaN can come from the sparse values
    // alone.
    const size_t idx = fix.addView(CBytes().u8(1));
    const size_t val = fix.addView(CBytes().f32(K_nan));
    TAccessor& a = fix.addAccessor(K_none, K_f32, 1, 2);
    a.m_hasSparse = true;
    a.m_sparse = {1, idx, 0, K_u8, val, 0};
    TFloats out;
    EXPECT_FALSE(readAll(fix, 0, out));
    expectFault(fix.m_fault, "accessors[0]", "non-finite value", "in sparse values");
}

TEST(GltfAccessor, RefusesImpossibleTypes)
{
    // Only the path is compared here. A type that cannot be normalized is blamed on the normalized
    // property, while an impossible component type or count is blamed on the accessor as a whole.
    struct TCase {
        const char* name;
        uint32_t comp;
        bool isNorm;
        uint32_t nComp;
        bool isMatrix;
        string path;
    };
    // Normalizing is for 8-bit and 16-bit integers, hence the float and 32-bit rows. Three
    // components form none of the square matrices of 4, 9 or 16.
    const TCase cases[] = {
        {"normalized float", K_f32, true, 1, false, "accessors[0].normalized"},
        {"normalized unsigned int", K_u32, true, 1, false, "accessors[0].normalized"},
        {"signed int", 5124, false, 1, false, "accessors[0]"},
        {"matrix of 3", K_f32, false, 3, true, "accessors[0]"},
        {"no components", K_f32, false, 0, false, "accessors[0]"},
    };
    for (const TCase& c : cases) {
        CDocFix fix;
        // 64 bytes hold one element of each type in the table, so none is refused merely for lack
        // of data.
        TAccessor& a = fix.addAccessor(fix.addView(CBytes().fill(64)), c.comp, c.nComp, 1);
        a.m_isNormalized = c.isNorm;
        a.m_isMatrix = c.isMatrix;
        TFloats out;
        EXPECT_FALSE(readAll(fix, 0, out)) << c.name;
        EXPECT_EQ(fix.m_fault.m_sPath, c.path) << c.name << ": " << fix.m_fault.text();
    }
    // This document has no accessors at all. The whole text is compared, which fixes its form too:
    // path, colon, reason.
    CDocFix fix;
    TFloats out;
    EXPECT_FALSE(readAll(fix, 3, out));
    EXPECT_EQ(fix.m_fault.text(), "accessors[3]: no such accessor");
}

//--------------------------------------------------------------------------
// Indices
//--------------------------------------------------------------------------

TEST(GltfIndices, ReadsUnsignedTypes)
{
    struct TCase {
        const char* name;
        uint32_t comp;
        CBytes data;
        std::vector<uint32_t> want;
    };
    // The bytes of 0x0102 and 0x01020304 all differ, so a wrong byte order or width gives another
    // number.
    const TCase cases[] = {
        {"u8", K_u8, CBytes().u8(0).u8(7).u8(255), {0, 7, 255}},
        {"u16", K_u16, CBytes().u16(0).u16(0x0102).u16(65535), {0, 258, 65535}},
        {"u32", K_u32, CBytes().u32(0).u32(0x01020304).u32(70000), {0, 16909060, 70000}},
    };
    for (const TCase& c : cases) {
        CDocFix fix;
        fix.addAccessor(fix.addView(c.data), c.comp, 1, c.want.size());
        std::vector<uint32_t> out;
        ASSERT_TRUE(fix.load());
        // The vertex count is an exclusive upper bound for the indices and must lie above the
        // largest one here, 16909060.
        ASSERT_TRUE(readIndices(fix.m_doc, fix.m_bufs, 0, 20000000, out, fix.m_fault))
            << c.name << ": " << fix.m_fault.text();
        EXPECT_EQ(out, c.want) << c.name;
    }
}

// Indices are tightly packed: a byteStride on their view is not followed.
TEST(GltfIndices, AreReadPacked)
{
    CDocFix fix;
    // Following the stride of 4 would give 1, 3 and then run past the 8-byte view. Packed reading
    // gives 1, 2, 3 and leaves the fourth value unread, as the count is 3.
    fix.addAccessor(fix.addView(CBytes().u16(1).u16(2).u16(3).u16(4), 4), K_u16, 1, 3);
    std::vector<uint32_t> out;
    ASSERT_TRUE(fix.load());
    ASSERT_TRUE(readIndices(fix.m_doc, fix.m_bufs, 0, 5, out, fix.m_fault)) << fix.m_fault.text();
    EXPECT_EQ(out, (std::vector<uint32_t>{1, 2, 3}));
}

TEST(GltfIndices, RefusesBadIndices)
{
    // Each row's elements fit the 4 data bytes, so size is not what refuses them. Index 3 with 3
    // vertices is the first value out of range, and the message names both the index and its
    // element. With no vertices even the first index fails: bytes 0 and 1 read as 256.
    struct TCase {
        const char* name;
        uint32_t comp;
        uint32_t nComp;
        uint64_t count;
        bool isNorm;
        uint64_t vertNum;
        string path;
        string why;
    };
    // The data: unsigned bytes 0, 1, 2, 3 (as u16: 256, 770).
    const TCase cases[] = {
        {"index == vertex count", K_u8, 1, 4, false, 3, "accessors[0]",
         "index 3 (element 3) is out of range (3 vertices)"},
        {"no vertices", K_u16, 1, 2, false, 0, "accessors[0]", "index 256 (element 0)"},
        {"signed", K_i8, 1, 4, false, 10, "accessors[0].componentType", "unsigned"},
        {"float", K_f32, 1, 1, false, 10, "accessors[0].componentType", "unsigned"},
        {"VEC2", K_u8, 2, 2, false, 10, "accessors[0].type", "SCALAR"},
        {"normalized", K_u8, 1, 4, true, 10, "accessors[0].normalized", "normalized"},
    };
    for (const TCase& c : cases) {
        CDocFix fix;
        fix.addAccessor(fix.addView(CBytes().u8(0).u8(1).u8(2).u8(3)), c.comp, c.nComp, c.count).m_isNormalized =
            c.isNorm;
        std::vector<uint32_t> out{9};
        // Loading is asserted apart from the read, so a failed load cannot pass for the expected
        // refusal.
        ASSERT_TRUE(fix.load());
        EXPECT_FALSE(readIndices(fix.m_doc, fix.m_bufs, 0, c.vertNum, out, fix.m_fault)) << c.name;
        expectFault(fix.m_fault, c.path, c.why, c.name);
        EXPECT_TRUE(out.empty()) << c.name;
    }
}

} // namespace
