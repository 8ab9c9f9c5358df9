// Number reading for the model file readers.
//
// The readers take numbers from text exactly as stream extraction into a
// float or a size_t does with the "C" locale (what ctl::s2v does), only
// without building strings or streams:
//   - leading white space (space, \t, \n, \v, \f, \r) is skipped; text made
//     only of white space reads nothing and leaves the value untouched;
//   - the longest prefix the extraction grammar accepts is taken, anything
//     after it is ignored;
//   - a float is an optional sign, digits with at most one '.', and an
//     optional 'e'/'E' exponent (only after a digit) with an optional sign;
//     "inf", "nan" and hexadecimal forms are not numbers ("0x1p3" reads 0);
//     an accepted prefix that is not a complete number ("1e", "-", ".")
//     fails and stores 0; a value beyond the float range fails and stores
//     +-FLT_MAX; one below it rounds to a subnormal or to 0 and succeeds;
//   - a size_t is an optional sign and decimal digits; a leading '-' negates
//     modulo 2^N ("-1" reads SIZE_MAX); an overflow fails and stores
//     SIZE_MAX; no digit fails and stores 0.
// Floats are rounded correctly (round to nearest, ties to even).
#pragma once

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The readers' hot number paths are inlined into their loops.
#if defined(__GNUC__)
#define VO_NUM_INLINE inline __attribute__((always_inline))
#else
#define VO_NUM_INLINE inline
#endif

namespace Vo3d {

// Outcome of reading one number.
enum TE_numScan {
    K_numOK = 0,    // a number was read and stored
    K_numFail = 1,  // the extraction failed; the value was overwritten as described above
    K_numBlank = 2, // only white space (or nothing): the value is untouched
};

// White space as the classic locale classifies it.
inline bool numIsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool numIsDigit(char c) { return (unsigned char)(c - '0') < 10; }

// Reads a float from the text [p, e).
TE_numScan numScanFloat(const char* p, const char* e, float& v);
// Reads a size_t from the text [p, e).
TE_numScan numScanSize(const char* p, const char* e, size_t& v);

// Powers of ten that are exact floats, and exact doubles.
constexpr float K_numPow10f[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
constexpr double K_numPow10d[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// d (a double made by one correctly rounded operation on the exact value)
// as the correctly rounded float of that exact value. False when rounding
// twice could differ from rounding once: d lies exactly halfway between two
// floats, or in the subnormal float range.
inline bool numDoubleToFloat(double d, float& f)
{
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    const uint64_t kLow29 = ((uint64_t)1 << 29) - 1;
    if ((bits & kLow29) == (uint64_t)1 << 28 || (d != 0.0 && std::fabs(d) < (double)FLT_MIN))
        return false;
    f = (float)d;
    return true;
}

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define VO_NUM_SWAR 1
// Eight text bytes at p as a word (p + 8 <= the end of the text), each
// digit byte turned into its value 0..9.
VO_NUM_INLINE uint64_t numSwarLoad(const char* p)
{
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w ^ 0x3030303030303030ull;
}
// Number of digit bytes at the start of x (numSwarLoad), 0 to 8.
VO_NUM_INLINE int numSwarDigitRun(uint64_t x)
{
    // A byte above 9 gets its top bit set; the lowest such byte ends the run
    // (carries only run from a non-digit byte upwards).
    const uint64_t nonDigit = ((x + 0x7676767676767676ull) | x) & 0x8080808080808080ull;
    return nonDigit == 0 ? 8 : __builtin_ctzll(nonDigit) >> 3;
}
// The value of the first len (1..8) digit bytes of x.
VO_NUM_INLINE uint32_t numSwarValue(uint64_t x, int len)
{
    uint64_t d = x << (8 * (8 - len)); // right-aligned, zero digits in front
    d = d * 10 + (d >> 8);
    d = (((d & 0x000000FF000000FFull) * 0x000F424000000064ull) +
         (((d >> 16) & 0x000000FF000000FFull) * 0x0000271000000001ull)) >> 32;
    return (uint32_t)d;
}
#endif

// Powers of ten that are exact 64-bit integers, up to 10^8.
constexpr uint64_t K_numPow10u[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// Appends the run of decimal digits at p to m (m = 10 m + digit, wrapping
// modulo 2^64 as the same loop over single digits would); p moves past them.
VO_NUM_INLINE void numAddDigits(const char*& p, const char* e, uint64_t& m)
{
#ifdef VO_NUM_SWAR
    while (e - p >= 8) {
        const uint64_t x = numSwarLoad(p);
        const int len = numSwarDigitRun(x);
        if (len == 0)
            return;
        m = m * K_numPow10u[len] + numSwarValue(x, len);
        p += len;
        if (len < 8)
            return;
    }
#endif
    while (p < e && numIsDigit(*p))
        m = m * 10 + (uint64_t)(*p++ - '0');
}

// 1 to 19 plain decimal digits at p, followed by a non-digit or the end:
// their value (as numScanSize reads them) and p moved past them. False
// for anything else.
VO_NUM_INLINE bool numScanPlainIndex(const char*& p, const char* e, size_t& v)
{
#ifdef VO_NUM_SWAR
    if (e - p >= 8) {
        // Eight bytes at once: the digit run's length, then its value.
        const uint64_t x = numSwarLoad(p);
        const int len = numSwarDigitRun(x);
        if (len < 8) {
            if (len == 0)
                return false;
            v = (size_t)numSwarValue(x, len);
            p += len;
            return true;
        }
    }
#endif
    const char* q = p;
    uint64_t d = 0; // 19 digits fit in 64 bits
    while (q < e && numIsDigit(*q))
        d = d * 10 + (uint64_t)(*q++ - '0');
    // A value past a 32-bit size_t is refused, not wrapped.
    if (q == p || q - p > 19 || (uint64_t)(size_t)d != d)
        return false;
    v = (size_t)d;
    p = q;
    return true;
}

// The most common number form, read fast: an optional sign, 1 to 19
// digits with at most one '.', at most 22 of them after it, no exponent,
// and a mantissa of at most 2^53, so that one division of exact values
// gives the value (in float arithmetic when the mantissa and the power of
// ten are exact floats, else in double arithmetic, see numDoubleToFloat). On success p moves past the number and v holds what
// numScanFloat stores for the same text. False (p and v untouched) for
// any other text, which then needs numScanFloat.
VO_NUM_INLINE bool numScanPlainFloat(const char*& p, const char* e, float& v)
{
    const char* q = p;
    const bool isNeg = q < e && *q == '-';
    q += isNeg || (q < e && *q == '+'); // no branch: signs come and go at random
    const char* const b = q;
    uint64_t m = 0;
    numAddDigits(q, e, m);
    const char* const pDot = q;
    if (q < e && *q == '.') {
        ++q;
        numAddDigits(q, e, m);
    }
    const size_t nDigits = (size_t)(q - b) - (pDot < q ? 1 : 0);
    const size_t nFrac = pDot < q ? (size_t)(q - pDot) - 1 : 0;
    if (nDigits == 0 || nDigits > 19 || nFrac > 22 || m > ((uint64_t)1 << 53) || (q < e && (*q | 0x20) == 'e'))
        return false;
    // The sign is applied by a multiplication (exact, and -0 stays -0), so
    // that no branch waits for the division.
    const float sign = isNeg ? -1.0f : 1.0f;
    float d;
    if (m <= ((uint64_t)1 << 24) && nFrac <= 10)
        d = (float)m / K_numPow10f[nFrac];
    else if (!numDoubleToFloat((double)m / K_numPow10d[nFrac], d))
        return false;
    v = d * sign;
    p = q;
    return true;
}

} // namespace Vo3d
