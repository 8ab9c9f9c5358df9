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

} // namespace Vo3d
