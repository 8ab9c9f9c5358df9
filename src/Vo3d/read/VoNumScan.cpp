// Number reading with stream-extraction results (see VoNumScan.h).
#include "VoNumScan.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

#include <fast_float/fast_float.h>

namespace Vo3d {

namespace {

const char* skipSpace(const char* p, const char* e)
{
    while (p < e && numIsSpace(*p))
        ++p;
    return p;
}

// The part of [p, e) the float extraction grammar accepts (sign excluded),
// with the decimal mantissa and exponent gathered on the way.
struct TFloatText {
    const char* m_end = nullptr; // end of the accepted text
    bool m_hasMantissa = false;  // a digit before the exponent
    bool m_hasExp = false;       // an 'e' or 'E' was taken
    bool m_hasExpDigit = false;  // a digit after it
    uint64_t m_mant = 0;         // the mantissa digits, while there are at most 19
    int m_nDigits = 0;           // mantissa digits, leading zeros included
    int m_nFrac = 0;             // of them after the '.'
    int m_exp = 0;               // exponent value, saturated at K_expCap
    bool m_isExpNeg = false;

    static const int K_expCap = 100000;

    // Whether the accepted text is a complete number.
    bool isComplete() const { return m_hasMantissa && (!m_hasExp || m_hasExpDigit); }
};

TFloatText acceptFloatText(const char* p, const char* e)
{
    TFloatText t;
    bool hasDot = false;
    while (p < e) {
        const char c = *p;
        if (numIsDigit(c)) {
            const int d = c - '0';
            if (t.m_hasExp) {
                t.m_hasExpDigit = true;
                if (t.m_exp < TFloatText::K_expCap)
                    t.m_exp = t.m_exp * 10 + d;
            } else {
                t.m_hasMantissa = true;
                if (++t.m_nDigits <= 19)
                    t.m_mant = t.m_mant * 10 + (uint64_t)d;
                t.m_nFrac += hasDot;
            }
            ++p;
        } else if (c == '.' && !hasDot && !t.m_hasExp) {
            hasDot = true;
            ++p;
        } else if ((c == 'e' || c == 'E') && !t.m_hasExp && t.m_hasMantissa) {
            t.m_hasExp = true;
            ++p;
            if (p < e && (*p == '+' || *p == '-'))
                t.m_isExpNeg = *p++ == '-';
        } else {
            break;
        }
    }
    t.m_end = p;
    return t;
}

// Exact double arithmetic for short mantissas and small exponents: the
// mantissa and the power of ten are both exact doubles, so one product or
// quotient rounds correctly, and numDoubleToFloat turns that into the float
// unless two roundings could differ. False when the text needs the full
// algorithm.
bool fastFloatValue(const TFloatText& t, float& d)
{
    if (t.m_nDigits > 19 || t.m_mant > (uint64_t)1 << 53)
        return false;
    if (t.m_mant == 0) {
        d = 0.0f;
        return true;
    }
    const int e10 = (t.m_isExpNeg ? -t.m_exp : t.m_exp) - t.m_nFrac;
    if (e10 < -22 || e10 > 22)
        return false;
    const double x = e10 < 0 ? (double)t.m_mant / K_numPow10d[-e10] : (double)t.m_mant * K_numPow10d[e10];
    return numDoubleToFloat(x, d);
}

// Skips leading blanks and one sign; false when only blanks are left.
bool skipSignPrefix(const char*& p, const char* e, bool& isNeg)
{
    p = skipSpace(p, e);
    if (p == e)
        return false;
    isNeg = *p == '-';
    if (isNeg || *p == '+')
        ++p;
    return true;
}

} // namespace

TE_numScan numScanFloat(const char* p, const char* e, float& v)
{
    bool isNeg = false;
    if (!skipSignPrefix(p, e, isNeg))
        return K_numBlank;
    const TFloatText t = acceptFloatText(p, e);
    if (!t.isComplete()) {
        v = 0.0f;
        return K_numFail;
    }
    float d = 0.0f;
    if (!fastFloatValue(t, d)) {
        const auto res = fast_float::from_chars(p, t.m_end, d);
        if (res.ptr != t.m_end) { // cannot happen for text the grammar accepted
            v = 0.0f;
            return K_numFail;
        }
    }
    if (std::isinf(d)) {
        v = isNeg ? -FLT_MAX : FLT_MAX;
        return K_numFail;
    }
    v = isNeg ? -d : d;
    return K_numOK;
}

TE_numScan numScanSize(const char* p, const char* e, size_t& v)
{
    bool isNeg = false;
    if (!skipSignPrefix(p, e, isNeg))
        return K_numBlank;
    const size_t kMax = SIZE_MAX;
    const size_t kMaxDiv10 = kMax / 10;
    size_t result = 0;
    bool hasDigit = false;
    bool isOverflow = false;
    for (; p < e && numIsDigit(*p); ++p) {
        const size_t digit = (size_t)(*p - '0');
        hasDigit = true;
        if (result > kMaxDiv10) {
            isOverflow = true;
            continue;
        }
        result *= 10;
        isOverflow |= result > kMax - digit;
        result += digit;
    }
    if (!hasDigit) {
        v = 0;
        return K_numFail;
    }
    if (isOverflow) {
        v = kMax;
        return K_numFail;
    }
    v = isNeg ? (size_t)0 - result : result;
    return K_numOK;
}

} // namespace Vo3d
