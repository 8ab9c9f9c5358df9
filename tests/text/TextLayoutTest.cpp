// Text layout without a GL context: UTF-8 decoding, TrueType faces (Debian's
// DejaVu Sans), the built-in font and the glyph atlas's packing.
#include "TextTestKit.h"

#include <LogCapture.h>
#include <VoRenderEng/text/VoGlyphAtlas.h>
#include <VoRenderEng/text/VoTextFont.h>
#include <VoRenderEng/text/VoUtf8.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>

using namespace Vo3d;

namespace {

std::vector<uint32_t> decodeAll(const std::string& s)
{
    std::vector<uint32_t> cps;
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end)
        cps.push_back(utf8Next(p, end));
    return cps;
}

constexpr uint32_t R = K_cpReplacement;

struct TUtf8Case {
    const char* name;
    std::string bytes;
    std::vector<uint32_t> cps;
};

TEST(Utf8, DecodesWellFormedAndReplacesEveryBadSequence)
{
    const TUtf8Case cases[] = {
        {"ascii", "Az\n", {'A', 'z', '\n'}},
        {"two bytes", "\xC3\xBC\xCE\xA9", {0xFC, 0x3A9}},
        {"three bytes", "\xD0\x96\xE2\x82\xAC", {0x416, 0x20AC}},
        {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
        {"stray continuation", "\x80" "A", {R, 'A'}},
        {"overlong slash", "\xC0\xAF", {R, R}},
        {"overlong three", "\xE0\x80\xAF", {R, R, R}},
        {"surrogate", "\xED\xA0\x80", {R, R, R}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"cut at the end", "A\xE2\x82", {'A', R, R}},
        {"lead then ASCII", "\xC3" "A", {R, 'A'}},
        {"invalid lead", "\xFF\xFE", {R, R}},
        {"NUL inside", std::string("a\0b", 3), {'a', 0, 'b'}},
    };
    for (const TUtf8Case& c : cases)
        EXPECT_EQ(decodeAll(c.bytes), c.cps) << c.name;
}

// The decoder never reads past end, even when a lead byte promises more.
TEST(Utf8, StopsAtTheEndOfTheBuffer)
{
    const char buf[] = {'\xF0', '\x9F', '\x98', '\x80'};
    for (size_t n = 1; n <= 3; n++) {
        std::unique_ptr<char[]> exact(new char[n]); // ASan sees any read past it
        std::copy_n(buf, n, exact.get());
        const char* p = exact.get();
        EXPECT_EQ(utf8Next(p, exact.get() + n), R);
        EXPECT_EQ(p, exact.get() + 1);
    }
}

class TrueType : public ::testing::Test {
protected:
    void SetUp() override
    {
        votest::LogCapture quiet;
        m_pFont = CTrueTypeFont::load(votest::K_sDejaVu, 2048);
        ASSERT_TRUE(m_pFont) << "install fonts-dejavu-core (scripts/setup.sh)";
    }
    std::vector<TTextVert> layout(const std::string& s, int px)
    {
        std::vector<TTextVert> v;
        m_pFont->layout(s, px, v);
        return v;
    }
    std::unique_ptr<CTrueTypeFont> m_pFont;
};

float minY(const std::vector<TTextVert>& v)
{
    float m = 1e9f;
    for (const TTextVert& t : v)
        m = std::min(m, t.y);
    return m;
}

TEST_F(TrueType, GlyphQuadsOnWholePixelsWithTheirAtlasPlace)
{
    std::vector<TTextVert> v = layout("Hi there", 20);
    EXPECT_EQ(v.size(), 7u * 6u); // the space has no quad
    for (const TTextVert& t : v) {
        EXPECT_EQ(t.x, std::round(t.x));
        EXPECT_EQ(t.y, std::round(t.y));
        EXPECT_GE(t.u, 0.0f);
        EXPECT_LE(t.u, (float)m_pFont->atlas().size());
    }
    // "H" stands on the baseline; DejaVu's capitals are 0.63 of the pixel height.
    const float hTop = std::max({v[0].y, v[1].y, v[2].y}), hBottom = std::min({v[0].y, v[1].y, v[2].y});
    EXPECT_EQ(hBottom, 0.0f);
    EXPECT_NEAR(hTop, 13.0f, 1.0f);
    EXPECT_GE(v[0].x, 0.0f);
    EXPECT_LT(v[0].x, 4.0f);
}

TEST_F(TrueType, SameGlyphSameAtlasPlaceAndBiggerSizesNewOnes)
{
    std::vector<TTextVert> a = layout("oo", 20), b = layout("o", 40);
    EXPECT_EQ(a[0].u, a[6].u); // both "o" quads read one bitmap
    EXPECT_EQ(a[0].v, a[6].v);
    EXPECT_GT(a[6].x, a[0].x);
    EXPECT_FALSE(a[0].u == b[0].u && a[0].v == b[0].v);
    EXPECT_GT(b[1].x - b[0].x, a[1].x - a[0].x);
}

TEST_F(TrueType, LineBreakMovesDownOneLine)
{
    std::vector<TTextVert> one = layout("A", 20), two = layout("A\nA", 20);
    ASSERT_EQ(two.size(), 12u);
    const float lineH = one[0].y - two[6].y;
    EXPECT_EQ(lineH, 20.0f); // DejaVu has no line gap: a line is the pixel height
    EXPECT_EQ(two[6].x, one[0].x);
}

// Greek, Cyrillic and accented Latin have glyphs of their own; a code point
// DejaVu Sans lacks gets the missing-glyph box (glyph 0), the same for all.
TEST_F(TrueType, ScriptsAndTheMissingGlyphBox)
{
    std::set<std::pair<float, float>> places;
    for (const char* s : {"\xC3\xBC", "\xCE\xA9", "\xD0\x96", "A"}) {
        std::vector<TTextVert> v = layout(s, 24);
        ASSERT_EQ(v.size(), 6u) << s;
        places.insert({v[0].u, v[0].v});
    }
    EXPECT_EQ(places.size(), 4u);
    std::vector<TTextVert> box1 = layout("\xE4\xB8\xAD", 24), box2 = layout("\xEA\xB0\x80", 24); // CJK, Hangul
    ASSERT_EQ(box1.size(), 6u);
    ASSERT_EQ(box2.size(), 6u);
    EXPECT_EQ(box1[0].u, box2[0].u);
    EXPECT_EQ(box1[0].v, box2[0].v);
    EXPECT_EQ(places.count({box1[0].u, box1[0].v}), 0u);
}

// Control characters other than "\n" and bad bytes neither crash nor add
// quads beyond the replacement sign.
TEST_F(TrueType, ControlCharactersTakeNoRoom)
{
    EXPECT_EQ(layout("\t\r\x01", 16).size(), 0u);
    EXPECT_EQ(layout("\xFF", 16).size(), 6u); // U+FFFD
}

// Many sizes fill the largest atlas: it is emptied (new generation) and the
// text being laid out still gets all its glyphs.
TEST_F(TrueType, FullAtlasStartsOverAndKeepsTheCurrentText)
{
    m_pFont = CTrueTypeFont::load(votest::K_sDejaVu, 256);
    const std::string s = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const unsigned gen0 = m_pFont->atlas().generation();
    for (int px = 20; px <= 60 && m_pFont->atlas().generation() == gen0; px += 4)
        layout(s, px);
    EXPECT_GT(m_pFont->atlas().generation(), gen0);
    EXPECT_EQ(layout(s, 64).size(), s.size() * 6);
}

struct TBadFont {
    const char* name;
    std::string bytes;
};

TEST(TrueTypeFile, RefusesFilesThatAreNoUsableFont)
{
    std::ifstream f(votest::K_sDejaVu, std::ios::binary);
    std::string real((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ASSERT_GT(real.size(), 1000u);
    std::string pastEnd = real.substr(0, 400); // the directory lists tables beyond the end
    std::string hugeCount = real.substr(0, 64);
    hugeCount[4] = '\x7F';
    // A collection header cut before the offset of its first font.
    const std::string cutCollection("ttcf\0\1\0\0\0\0\0\1", 12);
    // Ascent and descent (hhea bytes 4..7) zero: glyphs would scale by infinity.
    std::string flat = real;
    const size_t nTables = (size_t)(unsigned char)real[4] << 8 | (unsigned char)real[5];
    for (size_t rec = 12; rec < 12 + 16 * nTables; rec += 16) {
        if (real.compare(rec, 4, "hhea") == 0) {
            size_t at = 0;
            for (int k = 0; k < 4; k++)
                at = at << 8 | (unsigned char)real[rec + 8 + (size_t)k];
            flat.replace(at + 4, 4, 4, '\0');
        }
    }
    ASSERT_NE(real, flat);
    const TBadFont cases[] = {{"empty", ""},
                              {"text", "not a font at all"},
                              {"cut", pastEnd},
                              {"table count", hugeCount},
                              {"cut collection", cutCollection},
                              {"no line height", flat}};
    const std::string out = std::string(std::getenv("VOENG_TEST_OUT") ? std::getenv("VOENG_TEST_OUT") : "/tmp/");
    for (const TBadFont& c : cases) {
        const std::string path = out + "bad-font.ttf";
        std::ofstream(path, std::ios::binary) << c.bytes;
        votest::LogCapture log;
        EXPECT_FALSE(CTrueTypeFont::load(path, 2048)) << c.name;
        EXPECT_EQ(log.count("ctl:ERROR:CTrueTypeFont::load() not a usable TrueType font [" + path + "]\n") +
                      log.count("ctl:ERROR:CTrueTypeFont::load() cannot read font file [" + path + "]\n"),
                  1u)
            << c.name;
    }
    votest::LogCapture log;
    EXPECT_FALSE(CTrueTypeFont::load(out + "no-such-font.ttf", 2048));
    EXPECT_EQ(log.count("ctl:ERROR:CTrueTypeFont::load() cannot read font file [" + out + "no-such-font.ttf]\n"), 1u);
}

TEST(BuiltinFont, UnitsPerPixelSize)
{
    const int cases[][2] = {{1, 1}, {12, 1}, {17, 1}, {18, 2}, {24, 2}, {36, 3}, {256, 21}};
    for (const auto& c : cases)
        EXPECT_EQ(CBuiltinFont::unitOf(c[0]), c[1]) << c[0];
}

TEST(BuiltinFont, AsciiStrokesScaledAndOtherCharactersAsQuestionMarks)
{
    CBuiltinFont font;
    std::vector<TTextVert> a, b, q, ext;
    font.layout("I", 12, a);
    font.layout("I", 24, b);
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); i++) {
        EXPECT_EQ(b[i].x, 2 * a[i].x);
        EXPECT_EQ(b[i].y, 2 * a[i].y);
        EXPECT_EQ(a[i].u, 2.0f); // the white texel
    }
    EXPECT_EQ(minY(a), 0.0f); // "I" stands on the baseline
    font.layout("?", 12, q);
    font.layout("\xD0\x96", 12, ext);
    ASSERT_EQ(q.size(), ext.size());
    for (size_t i = 0; i < q.size(); i++)
        EXPECT_EQ(q[i].x, ext[i].x);
    std::vector<TTextVert> lines;
    font.layout("I\nI", 12, lines);
    EXPECT_EQ(minY(lines), -12.0f);
    std::vector<TTextVert> ctrl;
    font.layout("\x01\x7F\t\xC2\x85", 12, ctrl); // bytes outside its table are never looked up
    EXPECT_TRUE(ctrl.empty());
}

TEST(GlyphAtlas, GrowsWithoutMovingWhatIsPacked)
{
    CGlyphAtlas atlas(64, 256);
    int x = -1, y = -1;
    ASSERT_TRUE(atlas.alloc(60, 60, x, y));
    atlas.row(y)[x] = 77;
    int x2 = -1, y2 = -1;
    ASSERT_TRUE(atlas.alloc(60, 60, x2, y2)); // no room left: doubles
    EXPECT_EQ(atlas.size(), 128);
    EXPECT_EQ(atlas.row(y)[x], 77);
    EXPECT_FALSE(x2 < 64 && y2 < 64); // outside the old corner
    EXPECT_EQ(atlas.generation(), 0u);
    EXPECT_FALSE(atlas.alloc(257, 10, x, y));
    for (int i = 0; i < 20; i++)
        atlas.alloc(60, 60, x, y);
    EXPECT_EQ(atlas.size(), 256);
    EXPECT_FALSE(atlas.alloc(60, 60, x, y)); // full at the largest size
    atlas.clear();
    EXPECT_EQ(atlas.generation(), 1u);
    EXPECT_TRUE(atlas.alloc(60, 60, x, y));
}

} // namespace
