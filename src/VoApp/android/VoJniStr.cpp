/*
 * Converts strings between modified UTF-8 and the engine's bytes in one forward pass each way,
 * with small helpers that recognise one sequence at a given position and others that append one.
 * The helpers check the string's length themselves and return 0 for no match, so the loops can
 * probe near the end of the text. Towards the engine only complete surrogate pairs change; towards
 * the JVM each position is tried as a NUL, a short sequence, a four-byte sequence and last as a
 * bad byte. No state is kept between calls.
 */
#include "VoApp/android/VoJniStr.h"

#include <cstdint>

namespace Vo3d {

namespace {

// Continuation bytes have 10 as their top two bits: 0x80 to 0xBF.
inline bool isCont(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length (1 to 3) of the well-formed modified UTF-8 sequence at s[i], or 0.
// A plain NUL byte is not modified UTF-8; C0 80 is. Encoded surrogates
// (ED A0..BF xx) are allowed, since Java strings may hold them.
size_t modSeqLen(const std::string& s, size_t i)
{
    const size_t n = s.size();
    const auto b0 = (unsigned char)s[i];
    if (b0 >= 0x01 && b0 < 0x80)
        return 1;
    if (i + 1 >= n)
        return 0;
    const auto b1 = (unsigned char)s[i + 1];
    if (b0 == 0xC0)
        return b1 == 0x80 ? 2 : 0;
    if (b0 >= 0xC2 && b0 <= 0xDF)
        return isCont(b1) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (i + 2 >= n || !isCont(b1) || !isCont((unsigned char)s[i + 2]))
            return 0;
        // E0 80 80 would spell U+0000 in three bytes; with lead E0 the second byte must be at
        // least A0, which gives U+0800.
        return (b0 == 0xE0 && b1 < 0xA0) ? 0 : 3; // no overlong forms
    }
    return 0;
}

// The code point of the well-formed four-byte UTF-8 sequence at s[i], or 0.
uint32_t utf8Seq4(const std::string& s, size_t i)
{
    if (i + 3 >= s.size())
        return 0;
    const auto b0 = (unsigned char)s[i], b1 = (unsigned char)s[i + 1];
    const auto b2 = (unsigned char)s[i + 2], b3 = (unsigned char)s[i + 3];
    if (b0 < 0xF0 || b0 > 0xF4 || !isCont(b1) || !isCont(b2) || !isCont(b3))
        return 0;
    if ((b0 == 0xF0 && b1 < 0x90) || (b0 == 0xF4 && b1 >= 0x90))
        return 0; // overlong, or above U+10FFFF
    // F0 9F 98 80 gives 0x1F000 + 0x600 + 0 = U+1F600. The smallest result is 0x10000, so 0 can
    // mean no match.
    return ((uint32_t)(b0 & 0x07) << 18) | ((uint32_t)(b1 & 0x3F) << 12) | ((uint32_t)(b2 & 0x3F) << 6) |
           (uint32_t)(b3 & 0x3F);
}

// The UTF-16 unit (0xD800..0xDFFF) of the encoded surrogate at s[i], or 0.
uint32_t surrogateAt(const std::string& s, size_t i)
{
    if (i + 2 >= s.size() || (unsigned char)s[i] != 0xED)
        return 0;
    const auto b1 = (unsigned char)s[i + 1], b2 = (unsigned char)s[i + 2];
    if (b1 < 0xA0 || b1 > 0xBF || !isCont(b2))
        return 0;
    // ED A0 BD gives 0xD000 + 0x800 + 0x3D = 0xD83D.
    return 0xD000u | ((uint32_t)(b1 & 0x3F) << 6) | (uint32_t)(b2 & 0x3F);
}

// Needs u in 0x0800..0xFFFF to give a well-formed sequence; its callers pass surrogates only.
void appendUnit3(std::string& out, uint32_t u)
{
    out += (char)(0xE0 | (u >> 12));
    out += (char)(0x80 | ((u >> 6) & 0x3F));
    out += (char)(0x80 | (u & 0x3F));
}

void appendUtf8Seq4(std::string& out, uint32_t cp)
{
    out += (char)(0xF0 | (cp >> 18));
    out += (char)(0x80 | ((cp >> 12) & 0x3F));
    out += (char)(0x80 | ((cp >> 6) & 0x3F));
    out += (char)(0x80 | (cp & 0x3F));
}

} // namespace

std::string utf8FromModUtf8(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const uint32_t hi = surrogateAt(s, i);
        // A high half counts only if a low half follows directly, three bytes on.
        const uint32_t lo = (hi >= 0xD800 && hi <= 0xDBFF) ? surrogateAt(s, i + 3) : 0;
        if (lo >= 0xDC00 && lo <= 0xDFFF) {
            appendUtf8Seq4(out, 0x10000u + ((hi - 0xD800u) << 10) + (lo - 0xDC00u));
            i += 6;
        } else {
            // One byte at a time is enough: the rest of an unpaired surrogate are continuation
            // bytes, which never start a match.
            out += s[i++];
        }
    }
    return out;
}

std::string modUtf8FromBytes(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == '\0') {
            out += "\xC0\x80";
            i++;
        } else if (const size_t len = modSeqLen(s, i)) {
            out.append(s, i, len);
            i += len;
        } else if (const uint32_t cp = utf8Seq4(s, i)) {
            // U+1F600 less 0x10000 is 0xF600: the top ten bits 0x3D give 0xD83D, the low ten 0x200
            // give 0xDE00, six bytes in all.
            appendUnit3(out, 0xD800u + ((cp - 0x10000u) >> 10));
            appendUnit3(out, 0xDC00u + ((cp - 0x10000u) & 0x3FF));
            i += 4;
        } else {
            // Only one byte is skipped, so a valid sequence right after a bad byte is still found;
            // a cut-off E2 82 gives two U+FFFD.
            out += "\xEF\xBF\xBD";
            i++;
        }
    }
    return out;
}

bool isModUtf8(const std::string& s)
{
    size_t i = 0;
    while (i < s.size()) {
        const size_t len = modSeqLen(s, i);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

} // namespace Vo3d
