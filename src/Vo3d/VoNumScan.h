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

#include <cstddef>
#include <cstdint>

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

// Powers of ten that are exact floats.
constexpr float K_numPow10f[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// The most common number form, read fast: an optional sign, 1 to 19
// digits with at most one '.', at most 10 of them after it, no exponent,
// and a mantissa of at most 2^24 (so that one exact float division gives
// the correctly rounded value). On success p moves past the number and v
// holds what numScanFloat stores for the same text. False (p and v
// untouched) for any other text, which then needs numScanFloat.
inline bool numScanPlainFloat(const char*& p, const char* e, float& v)
{
    const char* q = p;
    const bool isNeg = q < e && *q == '-';
    if (q < e && (*q == '-' || *q == '+'))
        ++q;
    const char* const b = q;
    uint64_t m = 0;
    while (q < e && numIsDigit(*q))
        m = m * 10 + (uint64_t)(*q++ - '0');
    const char* const pDot = q;
    if (q < e && *q == '.') {
        ++q;
        while (q < e && numIsDigit(*q))
            m = m * 10 + (uint64_t)(*q++ - '0');
    }
    const size_t nDigits = (size_t)(q - b) - (pDot < q ? 1 : 0);
    const size_t nFrac = pDot < q ? (size_t)(q - pDot) - 1 : 0;
    if (nDigits == 0 || nDigits > 19 || nFrac > 10 || m > ((uint64_t)1 << 24) || (q < e && (*q | 0x20) == 'e'))
        return false;
    const float d = (float)m / K_numPow10f[nFrac];
    v = isNeg ? -d : d;
    p = q;
    return true;
}
// Reads a size_t from the text [p, e).
TE_numScan numScanSize(const char* p, const char* e, size_t& v);

} // namespace Vo3d
