// Text conversions of the host bridge: the JVM's modified UTF-8 to UTF-8 on
// the way in, any byte string to valid modified UTF-8 on the way out.
#include "VoApp/android/VoJniStr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

using namespace Vo3d;

namespace {

// How the JVM's GetStringUTFChars encodes one UTF-16 code unit.
std::string modUnit(uint32_t u)
{
    std::string s;
    // Zero is kept out of the one-byte form and falls into the next branch, giving C0 80.
    // Surrogates get no special treatment and take three bytes: D83D becomes ED A0 BD.
    if (u >= 1 && u < 0x80) {
        s += (char)u;
    } else if (u < 0x800) {
        s += (char)(0xC0 | (u >> 6));
        s += (char)(0x80 | (u & 0x3F));
    } else {
        s += (char)(0xE0 | (u >> 12));
        s += (char)(0x80 | ((u >> 6) & 0x3F));
        s += (char)(0x80 | (u & 0x3F));
    }
    return s;
}

// The JVM's form of a character above U+FFFF: its surrogate pair.
std::string modSupplementary(uint32_t cp)
{
    // Needs cp from 0x10000 to 0x10FFFF. The offset has twenty bits, ten for each half: U+10FFFF
    // gives 0xFFFFF and so DBFF and DFFF.
    return modUnit(0xD800 + ((cp - 0x10000) >> 10)) + modUnit(0xDC00 + ((cp - 0x10000) & 0x3FF));
}

// Builds the four-byte form only, so cp must be at least 0x10000; U+1F600 gives F0 9F 98 80.
std::string utf8Of(uint32_t cp)
{
    std::string s;
    s += (char)(0xF0 | (cp >> 18));
    s += (char)(0x80 | ((cp >> 12) & 0x3F));
    s += (char)(0x80 | ((cp >> 6) & 0x3F));
    s += (char)(0x80 | (cp & 0x3F));
    return s;
}

struct ConvCase {
    const char* name;
    std::string in;
    std::string want;
};

} // namespace

TEST(JniStr, FromJvmJoinsSurrogatePairsOnly)
{
    // Anything that is not a high surrogate directly followed by a low one is copied byte for
    // byte, even the cut-off ED A0. A Java string may hold lone surrogates, and replacing them
    // here would lose them on the way back.
    const ConvCase cases[] = {
        {"ascii with percent", "100% %s %n", "100% %s %n"},
        {"two- and three-byte", "\xC3\xA9\xE4\xB8\xAD", "\xC3\xA9\xE4\xB8\xAD"},
        {"U+1F600", modSupplementary(0x1F600), utf8Of(0x1F600)},
        {"U+10000 and U+10FFFF", modSupplementary(0x10000) + "x" + modSupplementary(0x10FFFF),
         utf8Of(0x10000) + "x" + utf8Of(0x10FFFF)},
        {"NUL stays C0 80", "a\xC0\x80" "b", "a\xC0\x80" "b"},
        {"lone high surrogate kept", modUnit(0xD83D) + "x", modUnit(0xD83D) + "x"},
        {"lone low surrogate kept", modUnit(0xDE00), modUnit(0xDE00)},
        {"low before high is no pair", modUnit(0xDE00) + modUnit(0xD83D), modUnit(0xDE00) + modUnit(0xD83D)},
        {"high surrogate cut off at the end", "x" + modUnit(0xD83D).substr(0, 2), "x" + modUnit(0xD83D).substr(0, 2)},
        {"empty", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8FromModUtf8(c.in), c.want) << c.name;
}

TEST(JniStr, ToJvmMakesValidModifiedUtf8)
{
    // U+FFFD, put in once for each rejected byte, not once per sequence: E0 80 80 gives three of
    // them.
    const std::string fffd = "\xEF\xBF\xBD";
    // C0 80 is the one overlong form accepted, as it stands for NUL; C0 AF is refused. F4 90 80 80
    // would decode to 0x110000, just past the last code point.
    const ConvCase cases[] = {
        {"ascii with percent", "100% %s", "100% %s"},
        {"two- and three-byte kept", "\xC3\xA9\xE4\xB8\xAD", "\xC3\xA9\xE4\xB8\xAD"},
        {"four-byte becomes a surrogate pair", utf8Of(0x1F600), modSupplementary(0x1F600)},
        {"NUL byte becomes C0 80", std::string("a\0b", 3), "a\xC0\x80" "b"},
        {"C0 80 kept", "\xC0\x80", "\xC0\x80"},
        {"encoded surrogate kept", modUnit(0xD800), modUnit(0xD800)},
        {"stray continuation byte", "a\x80" "b", "a" + fffd + "b"},
        {"bytes FE FF", "\xFE\xFF", fffd + fffd},
        {"overlong slash C0 AF", "\xC0\xAF", fffd + fffd},
        {"overlong three-byte E0 80 80", "\xE0\x80\x80", fffd + fffd + fffd},
        {"above U+10FFFF F4 90 80 80", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
        {"overlong four-byte F0 80 80 80", "\xF0\x80\x80\x80", fffd + fffd + fffd + fffd},
        {"three-byte cut off at the end", "ok\xE4\xB8", "ok" + fffd + fffd},
        {"four-byte cut off at the end", "\xF0\x9F\x98", fffd + fffd + fffd},
        {"lead byte before ascii", "\xC3" "A", fffd + "A"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        const std::string got = modUtf8FromBytes(c.in);
        EXPECT_EQ(got, c.want) << c.name;
        EXPECT_TRUE(isModUtf8(got)) << c.name;
    }
}

TEST(JniStr, IsModUtf8)
{
    EXPECT_TRUE(isModUtf8(""));
    EXPECT_TRUE(isModUtf8("abc\xC0\x80\xC3\xA9" + modSupplementary(0x1F600)));
    // The length 2 keeps the NUL byte in the string; a raw zero is not allowed in modified UTF-8.
    EXPECT_FALSE(isModUtf8(std::string("a\0", 2)));
    // Characters above U+FFFF must be written as surrogate pairs, so plain four-byte UTF-8 is
    // refused.
    EXPECT_FALSE(isModUtf8(utf8Of(0x1F600)));
    EXPECT_FALSE(isModUtf8("\xFF"));
    EXPECT_FALSE(isModUtf8("\xE4\xB8"));
}

// Every UTF-16 code unit, alone and as pairs, survives host -> engine -> host.
TEST(JniStr, EveryJavaStringComesBackUnchanged)
{
    // The brackets show that a converter takes no neighbouring byte along with the unit, which
    // matters most for lone surrogates.
    for (uint32_t u = 0; u <= 0xFFFF; u++) {
        const std::string jvm = "<" + modUnit(u) + ">";
        ASSERT_EQ(modUtf8FromBytes(utf8FromModUtf8(jvm)), jvm) << "unit " << u;
    }
    // The step is one less than the 0x400 low surrogates under each high one, so both halves of
    // the pair vary over the run, and it lands exactly on 0x10FFFF. At 0x10000 the lone D800
    // stands before another high surrogate: it must be kept, and the pair after it still joined.
    for (uint32_t cp = 0x10000; cp <= 0x10FFFF; cp += 0x3FF) {
        const std::string jvm = modSupplementary(cp) + modUnit(0xD800) + modSupplementary(cp + 1);
        ASSERT_EQ(modUtf8FromBytes(utf8FromModUtf8(jvm)), jvm) << "code point " << cp;
    }
}

// Whatever bytes an application replies with, the JVM gets valid text, and
// text that already was valid modified UTF-8 is not touched.
TEST(JniStr, AnyBytesBecomeValidAndValidTextIsKept)
{
    // The fixed seed gives the same byte strings on every run, so a failure can be repeated.
    std::mt19937 rng(1234);
    for (int i = 0; i < 5000; i++) {
        std::string s(rng() % 24, '\0');
        // A quarter of the bytes are drawn from 80 to FF and the rest from the full range, so
        // about five in eight have the top bit set and multi-byte sequences, whole and broken,
        // turn up often.
        for (auto& ch : s)
            ch = (char)(rng() % 4 == 0 ? 0x80 + rng() % 0x80 : rng() % 0x100);
        const std::string out = modUtf8FromBytes(s);
        ASSERT_TRUE(isModUtf8(out));
        // Converting a second time must change nothing, or text passed through twice would be
        // damaged.
        ASSERT_EQ(modUtf8FromBytes(out), out);
        if (isModUtf8(s)) {
            ASSERT_EQ(out, s);
        }
    }
}
