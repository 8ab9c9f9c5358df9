// The readers' number scanning must give exactly what stream extraction
// (ctl::s2v) and the vector readers (s2vec, s2color) give on the same text:
// the same success, the same stored bits, the same untouched values.
#include "Vo3d/read/VoModelLoaderText.h"
#include "Vo3d/read/VoNumScan.h"

#include "TestRounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace Vo3d;
using std::string;

namespace {

// One read: success and the bits stored.
struct TRead {
    bool ok;
    // Bits are compared because float equality is too weak here: -0.0f equals 0.0f although their
    // bits differ, and a NaN does not equal itself.
    uint64_t bits;
    bool operator==(const TRead& o) const { return ok == o.ok && bits == o.bits; }
};

uint64_t bitsOf(float v)
{
    // memcpy reads the representation without breaking the aliasing rules. The 32 bits are then
    // widened, so -0.0f gives 0x80000000.
    uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}
uint64_t bitsOf(size_t v) { return (uint64_t)v; }

template <class T> TRead refRead(const string& s, T init)
{
    T v = init;
    const bool ok = ctl::s2v(s, v);
    // The bits are returned on failure too, so the value a failed read leaves behind is compared
    // as well.
    return {ok, bitsOf(v)};
}
TRead fastRead(const string& s, float init)
{
    float v = init;
    // K_numFail and K_numBlank both become false here, since the stream reports no more than
    // success or failure. DocumentedOutcomes tells the two apart.
    const bool ok = numScanFloat(s.data(), s.data() + s.size(), v) == K_numOK;
    return {ok, bitsOf(v)};
}
TRead fastRead(const string& s, size_t init)
{
    size_t v = init;
    const bool ok = numScanSize(s.data(), s.data() + s.size(), v) == K_numOK;
    return {ok, bitsOf(v)};
}

string printable(const string& s)
{
    string o;
    for (char ch : s) {
        // Without the unsigned cast a negative char would be sign-extended and print as eight hex
        // digits, too long for b.
        const unsigned char c = (unsigned char)ch;
        if (c >= 0x20 && c < 0x7f) {
            o += (char)c;
        } else {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02x", c);
            o += b;
        }
    }
    return "[" + o + "]";
}

// Two start values, so that "left untouched" cannot pass for a store.
template <class T> void expectSameRead(const string& s, T init0, T init1)
{
    EXPECT_EQ(refRead(s, init0), fastRead(s, init0)) << printable(s);
    EXPECT_EQ(refRead(s, init1), fastRead(s, init1)) << printable(s);
}
void expectSameFloat(const string& s) { expectSameRead<float>(s, 42.5f, -7.25f); }
void expectSameSize(const string& s) { expectSameRead<size_t>(s, 42, 777); }

std::ostream& operator<<(std::ostream& os, const TRead& r) { return os << "{ok " << r.ok << ", bits " << r.bits << "}"; }

// Several entries sit on rounding edges. The 39-digit number ending in 448 is exactly halfway
// between FLT_MAX and 2^128, and the one ending in 447 is just below it. 16777217 is halfway
// between two floats. 7e-46 and 7.1e-46 lie on either side of half the smallest subnormal.
const char* const K_floatTokens[] = {
    "", " ", "\v", "\f\v", "\t", "0", "-0", "+0", "1", "+5", "-5", ".5", "5.", "-.5", "+.5", ".", "-", "+",
    "--5", "+-5", "-+5", "1e", "1e+", "1e-", "1E5", "1e5", "1e+5", "1e-5", "5.e3", "1.e", ".e5", "e5", "E5",
    "-e5", "1e5e3", "1e5.3", "1.5.3", "1..5", "00012", "000", "-000.000", "0x1p3", "0X10", "x1", "inf", "-inf",
    "INF", "nan", "NaN", "-nan", "infinity", "1e39", "-1e39", "1e38", "3.4028235e38", "3.4028236e38",
    "-3.4028236e38", "3.40282356e38", "3.40282357e38", "340282356779733661637539395458142568447",
    "340282356779733661637539395458142568448", "1e-38", "1.17549435e-38", "1e-40", "1e-45", "1.4e-45", "1e-46",
    "7e-46", "7.1e-46", "1e-50", "-1e-50", "0e99999999999999999999", "1e99999999999999999999",
    "1e-99999999999999999999", "-1e99999999999999999999", "1e0000000000000000000000005",
    "123456789012345678901234567890", "0.000000000000000000000000000000000000000000000000000000000001",
    "0.1", "0.2", "0.30000001192092896", "16777216", "16777217", "16777218", "16777219", "33554435",
    " 7", "  2.5abc", "\v8", "\f-8", "12abc", "1,5", "1;5", "1 5", "\t3", "1/2", "2//3", "1e+5x", "1e-x",
    "0.0000001", "999999999999999999999999999999999999999", "-0.0e-0", "+.e", ".5e-3", "5.E+3", "1e+05",
    "0x", "0.5e", "0.5e+", "9.999999e37", "1.0000000000000000000000000000000000000000001",
    "0.99999999999999999999999999999999999999999999",
};

// The long entries surround 2^64-1, which is 18446744073709551615. 1844674407370955161 is that
// number without its last digit, the point where one more digit decides between fitting and
// overflowing.
const char* const K_sizeTokens[] = {
    "", " ", "\v", "\f", "0", "1", "+3", "-1", "-0", "+0", "1.5", "-1.5", "000", "007", "0x10", "0X1f", "x",
    "-", "+", "--1", "+-1", "-+1", " 12", "\v5", "12abc", "1e3", "1/2", "18446744073709551615",
    "18446744073709551616", "18446744073709551620", "-18446744073709551615", "-18446744073709551616",
    "99999999999999999999999", "00000000000000000000000000001", "1844674407370955161",
    "18446744073709551609", "184467440737095516150", "-9223372036854775808", "9223372036854775808",
};

} // namespace

TEST(NumScan, FloatTokensAsStreamExtraction)
{
    for (const char* s : K_floatTokens)
        expectSameFloat(s);
}

TEST(NumScan, SizeTokensAsStreamExtraction)
{
    for (const char* s : K_sizeTokens)
        expectSameSize(s);
}

TEST(NumScan, NulBytesEndTheNumber)
{
    // Explicit lengths keep the bytes after the NUL, which a plain char pointer would cut off. The
    // literals are split because "\05" would be read as a single octal escape.
    const string s[] = {string("1\0" "5", 3), string("\0" "5", 2), string("-\0" "1", 3), string("2.5e\0" "3", 6)};
    for (const string& t : s) {
        expectSameFloat(t);
        expectSameSize(t);
    }
}

TEST(NumScan, DocumentedOutcomes)
{
    // The cases the readers rely on, stated outright.
    float f = 9.0f;
    const string sBig = "1e39";
    // Overflow fails and still stores the largest float, so a caller that ignores the result sees
    // FLT_MAX and not its old 9.
    EXPECT_EQ(K_numFail, numScanFloat(sBig.data(), sBig.data() + sBig.size(), f));
    EXPECT_EQ(FLT_MAX, f);
    const string sBlank = "\v\f";
    // Blank input has its own result code and leaves f as the previous read set it.
    EXPECT_EQ(K_numBlank, numScanFloat(sBlank.data(), sBlank.data() + sBlank.size(), f));
    EXPECT_EQ(FLT_MAX, f);
    const string sHex = "0x1p3";
    // The number ends at the x, so the leading 0 is read successfully and the rest is left over.
    EXPECT_EQ(K_numOK, numScanFloat(sHex.data(), sHex.data() + sHex.size(), f));
    EXPECT_EQ(0.0f, f);
    size_t n = 5;
    const string sNeg = "-1";
    // A minus sign is accepted and the value wraps round: -1 succeeds with SIZE_MAX.
    EXPECT_EQ(K_numOK, numScanSize(sNeg.data(), sNeg.data() + sNeg.size(), n));
    EXPECT_EQ(SIZE_MAX, n);
    const string sOver = "18446744073709551616";
    // One more than the maximum also leaves SIZE_MAX in n, but with a failure. The stored value
    // alone cannot tell the two cases apart.
    EXPECT_EQ(K_numFail, numScanSize(sOver.data(), sOver.data() + sOver.size(), n));
    EXPECT_EQ(SIZE_MAX, n);
}

//--------------------------------------------------------------------------
// Randomised comparison
//--------------------------------------------------------------------------
namespace {

string randomString(std::mt19937& rng, const string& alphabet, size_t maxLen)
{
    // Both bounds are inclusive, so empty strings occur. The alphabet must not be empty, as size()
    // - 1 would wrap.
    std::uniform_int_distribution<size_t> len(0, maxLen), pick(0, alphabet.size() - 1);
    string s;
    for (size_t n = len(rng); n > 0; n--)
        s += alphabet[pick(rng)];
    return s;
}

string fmt(const char* f, double v)
{
    char b[512];
    std::snprintf(b, sizeof b, f, v);
    return b;
}

float randomFiniteFloat(std::mt19937& rng)
{
    for (;;) {
        // Drawing raw bits spreads the values over all exponents, subnormals and both signs. About
        // one pattern in 256 is an infinity or NaN and is drawn again.
        const uint32_t u = (uint32_t)rng();
        float v;
        std::memcpy(&v, &u, sizeof v);
        if (std::isfinite(v))
            return v;
    }
}

} // namespace

TEST(NumScan, RandomTextsAsStreamExtraction)
{
    std::mt19937 rng(20240611);
    // Repeated characters are drawn more often. The extra zeros and ones here favour leading
    // zeros, and the extra nines in the next alphabet favour large numbers. Up to 24 characters is
    // enough to pass the 20 digits of the size limit.
    const string floatAlpha = "0123456789.eE+-xinfa \v\f,0000111";
    const string sizeAlpha = "0123456789+-. \vx99999";
    for (int i = 0; i < votest::rounds(60000, 6000); i++) {
        expectSameFloat(randomString(rng, floatAlpha, 14));
        expectSameSize(randomString(rng, sizeAlpha, 24));
        // Stops after the first failing round, so one defect does not print thousands of messages.
        if (HasFailure())
            return;
    }
}

TEST(NumScan, RandomFloatsAsStreamExtraction)
{
    std::mt19937 rng(77);
    const char* const fmts[] = {"%.9g", "%.6f", "%.3e", "%.12e", "%a", "%.0f", "%.1g", "%.17g"};
    for (int i = 0; i < votest::rounds(20000, 2000); i++) {
        const float v = randomFiniteFloat(rng);
        for (const char* f : fmts)
            expectSameFloat(fmt(f, v));
        // Halfway between two neighbours, exactly and just beside it: the
        // rounding ties and near-ties.
        const float w = std::nextafter(v, INFINITY);
        // The neighbour above FLT_MAX is infinity, which has no midpoint to test.
        if (std::isfinite(w)) {
            // A double has enough precision to hold the midpoint of two adjacent floats exactly,
            // and 200 decimals print it in full, so the text really is a tie.
            const double mid = ((double)v + (double)w) / 2;
            expectSameFloat(fmt("%.200e", mid));
            expectSameFloat(fmt("%.200e", std::nextafter(mid, INFINITY)));
            expectSameFloat(fmt("%.200e", std::nextafter(mid, -INFINITY)));
        }
        if (HasFailure())
            return;
    }
}

TEST(NumScan, RandomSizesAsStreamExtraction)
{
    std::mt19937_64 rng(99);
    const char* const signs[] = {"", "+", "-"};
    // The 24 zeros make the text longer than any valid number without changing its value, so
    // overflow cannot be judged by the count of digits.
    const char* const pads[] = {"", "0", "000000000000000000000000"};
    for (int i = 0; i < votest::rounds(20000, 2000); i++) {
        const uint64_t big = rng();
        const uint64_t nearMax = UINT64_MAX - (rng() % 2000);
        // The three values cover full-length numbers, numbers within 2000 of the maximum, and
        // shorter ones made by a random shift. The 9 appended half the time pushes the
        // near-maximum ones into overflow.
        for (uint64_t v : {big, nearMax, big >> (rng() % 64)}) {
            char b[64];
            std::snprintf(b, sizeof b, "%" PRIu64, v);
            for (const char* s : signs)
                for (const char* p : pads)
                    expectSameSize(string(s) + p + b + (rng() % 2 ? "9" : ""));
        }
        if (HasFailure())
            return;
    }
}

TEST(NumScan, PlainReadersAsStreamExtraction)
{
    // Whenever a fast reader accepts a text, it reads what the stream reads,
    // and stops where the stream's number ends.
    std::mt19937 rng(31337);
    const string alpha = "0123456789012345678901234567890123456789.-+e/ x";
    const char* const fmts[] = {"%.6f", "%.9g", "%.12f", "%.1f", "%.17g", "%.0f"};
    size_t nFloats = 0, nIdx = 0;
    // The round count is fixed because the minimum counts checked at the end depend on it.
    for (int i = 0; i < 200000; i++) {
        string s = randomString(rng, alpha, 26);
        // Odd rounds replace the random text with a formatted float, half of them followed by "/7"
        // as in a face line, so the reader has to stop at the slash.
        if (i % 2)
            s = fmt(fmts[rng() % 6], (double)randomFiniteFloat(rng)) + (rng() % 2 ? "/7" : "");
        const char* const b = s.data();
        const char* const e = b + s.size();
        const char* p = b;
        float v = -3.0f;
        // A refusal is not checked, since these readers may decline a text. On acceptance p has
        // moved to the end of the number.
        if (numScanPlainFloat(p, e, v)) {
            ++nFloats;
            EXPECT_EQ(refRead(s, 1.0f), (TRead{true, bitsOf(v)})) << printable(s);
            // The part up to p, read alone, must give the same value as the whole text, so no
            // digit that matters was left behind.
            EXPECT_EQ(refRead(string(b, p), 1.0f), refRead(s, 1.0f)) << printable(s);
            const bool hadDot = string(b, p).find('.') != string::npos;
            // The character at p must not be able to continue the number. "| 0x20" folds E to e,
            // and a dot may follow only if one was already read, as in 1.5.3.
            EXPECT_TRUE(p == e || (!numIsDigit(*p) && (*p | 0x20) != 'e' && (*p != '.' || hadDot))) << printable(s);
        }
        // The first reader may have moved p, so the index reader starts again from the beginning.
        p = b;
        size_t n = 77;
        if (numScanPlainIndex(p, e, n)) {
            ++nIdx;
            EXPECT_EQ(refRead(s, (size_t)5), (TRead{true, bitsOf(n)})) << printable(s);
            EXPECT_TRUE(p == e || !numIsDigit(*p)) << printable(s);
        }
        if (HasFailure())
            return;
    }
    // Both readers must have seen plenty of texts they accept.
    EXPECT_LT(50000u, nFloats);
    EXPECT_LT(20000u, nIdx);
}

//--------------------------------------------------------------------------
// Argument lists: the in-place readers against s2vec, s2color and s2v on
// the argument text a reader builds from the line.
//--------------------------------------------------------------------------
namespace {

// The tokens after the keyword, each followed by ",".
string argText(const string& sRest)
{
    string sArgs;
    // \v and \f are not separators here, so they stay inside the tokens: " 1 \v 2" becomes
    // "1,\v,2,".
    for (const string& t : ctl::s2tokens(sRest, " \t\r\n"))
        sArgs += t + ",";
    return sArgs;
}

template <int N> void expectSameVec(const string& sRest, float init)
{
    glm::vec<N, float> vRef(init), vFast(init);
    const bool okRef = s2vec(argText(sRest), vRef);
    // Passes the address of the first component and writes through it as an array of N floats. The
    // components are compared after a failure too, so partial writes must match.
    const bool okFast = scanArgVec(sRest.data(), sRest.data() + sRest.size(), &vFast.x, N);
    EXPECT_EQ(okRef, okFast) << printable(sRest);
    for (int i = 0; i < N; i++)
        EXPECT_EQ(bitsOf(vRef[i]), bitsOf(vFast[i])) << printable(sRest) << " component " << i;
}

void expectSameColor(const string& sRest, float init)
{
    TColor cRef(init), cFast(init);
    const bool okRef = s2color(argText(sRest), cRef);
    const bool okFast = scanArgColor(sRest.data(), sRest.data() + sRest.size(), cFast);
    EXPECT_EQ(okRef, okFast) << printable(sRest);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(bitsOf(cRef[i]), bitsOf(cFast[i])) << printable(sRest) << " component " << i;
}

void expectSameFirstFloat(const string& sRest, float init)
{
    if (ctl::s2tokens(sRest, " \t\r\n").empty())
        return; // the readers call it only with an argument present
    float vRef = init, vFast = init;
    // The stream sees all arguments joined by commas and stops at the first one, so "7 8" reads as
    // 7.
    const bool okRef = ctl::s2v(argText(sRest), vRef);
    const bool okFast = scanArgFloat(sRest.data(), sRest.data() + sRest.size(), vFast);
    EXPECT_EQ(okRef, okFast) << printable(sRest);
    EXPECT_EQ(bitsOf(vRef), bitsOf(vFast)) << printable(sRest);
}

// scanLnVec: s2vec on the argument text, and the count of line tokens.
template <size_t N> void expectSameLnVec(const string& sRest, float init)
{
    glm::vec<(int)N, float> vRef(init), vFast(init);
    // Tokens are not numbers: " 1,2 3" holds three numbers in two tokens, so the three-component
    // read must be rejected.
    const size_t nTokens = ctl::s2tokens(sRest, " \t\r\n").size();
    const bool okRef = nTokens >= N && s2vec(argText(sRest), vRef);
    // 99 cannot be a real count for N of 2 or 3, so a reader that forgets to store the count is
    // noticed.
    size_t nLn = 99;
    const bool okFast = scanLnVec<N>(sRest.data(), sRest.data() + sRest.size(), &vFast.x, nLn);
    // The general path alone must agree as well.
    glm::vec<(int)N, float> vAny(init);
    size_t nAny = 99;
    const bool okAny = scanLnVecAny(sRest.data(), sRest.data() + sRest.size(), &vAny.x, N, nAny);
    EXPECT_EQ(nLn, nAny) << printable(sRest);
    // With too few tokens just the counts have to agree; what the two paths leave in the values is
    // not compared.
    if (nAny >= N) {
        EXPECT_EQ(okFast, okAny) << printable(sRest);
        for (int i = 0; i < (int)N; i++)
            EXPECT_EQ(bitsOf(vAny[i]), bitsOf(vFast[i])) << printable(sRest) << " component " << i;
    }
    // Counting stops at N: five tokens read for three components report 3.
    EXPECT_EQ(std::min(nTokens, N), nLn) << printable(sRest);
    if (nLn < N)
        return; // the reader stops before using the values
    EXPECT_EQ(okRef, okFast) << printable(sRest);
    for (int i = 0; i < (int)N; i++)
        EXPECT_EQ(bitsOf(vRef[i]), bitsOf(vFast[i])) << printable(sRest) << " component " << i;
}

void expectSameArgs(const string& sRest)
{
    // Text such as x stores 0, which looks untouched when the start value is 0. The second start
    // value, 3.5, shows the difference.
    for (float init : {0.0f, 3.5f}) {
        expectSameVec<2>(sRest, init);
        expectSameVec<3>(sRest, init);
        expectSameLnVec<2>(sRest, init);
        expectSameLnVec<3>(sRest, init);
        expectSameColor(sRest, init);
        expectSameFirstFloat(sRest, init);
    }
}

} // namespace

TEST(NumScan, ArgumentListsAsVectorReaders)
{
    const char* const rests[] = {
        " 1 2.5 -3", " 1 2", " 1 2 3 4 5", " a 2 3", " 1 a 3", " 1 2 a", " 1,2,3", " 1,2 3", " ,,, 1 2",
        "\t1\t2\t3\r", " 1 2 3\r", " \v 1 2", " \v1 \f2 3", " 1;2 3 4", " 1e39 2 3", " 1 -1e39 3", " \v",
        " ,", " 1", " 0.25 0.75", " 1 0 0 0.5", " 1 x 0", " 1 0", " 5,x", " \v,5", " ,5", " 1e 2 3",
    };
    for (const char* s : rests)
        expectSameArgs(s);
}

TEST(NumScan, RandomArgumentListsAsVectorReaders)
{
    std::mt19937 rng(4242);
    const char* const pieces[] = {"1", "-2.5", "0.125", "1e39", "x", ",", ",,", "\v", "\f3", "1,2", "7e", ".",
                                  "3.25", "+4", "-0", "1;2", "9", "0x1p3", "abc", "\v,", "12.345678", "-0.000001",
                                  "123456789.25", "0.30000000000000004", "16777217", "1.5/2"};
    const char* const seps[] = {" ", "\t", "  ", "\r", " \t"};
    // The bounds are the last indices of the two tables, 26 pieces and 5 separators, and must
    // change with them. Zero pieces is allowed and tests an empty argument list.
    std::uniform_int_distribution<int> nPieces(0, 6), pickPiece(0, 25), pickSep(0, 4);
    for (int i = 0; i < votest::rounds(20000, 2000); i++) {
        string s;
        for (int n = nPieces(rng); n > 0; n--)
            s += string(seps[pickSep(rng)]) + pieces[pickPiece(rng)];
        // A trailing \r imitates a line from a file with CRLF endings.
        if (rng() % 3 == 0)
            s += "\r";
        expectSameArgs(s);
        if (HasFailure())
            return;
    }
}
