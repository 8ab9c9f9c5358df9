// The engine's OBJ and MTL readers against the plain reference reader on
// generated texts, valid and broken: the same result, the same log lines,
// the same stored values bit for bit, the same cuts and materials.
#include "ModelTestLoader.h"
#include "RefModelReader.h"

#include "LogCapture.h"
#include "TestRounds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace Vo3d;
using std::string;
using std::vector;
using votest::CTestLoader;
using votest::RefModelReader;
using votest::TRefMtl;

namespace {

//--------------------------------------------------------------------------
// Text generation
//--------------------------------------------------------------------------
class CTextGen {
public:
    // The raw engine output is reduced with % instead of going through a standard distribution,
    // whose results differ between libraries. With a fixed seed, one build makes the same texts at
    // each run, so a failing text comes back.
    explicit CTextGen(unsigned seed) : m_rng(seed) {}

    // Gives 0 to 99, so "pct() < 12" holds in about 12 of 100 draws. A chain of tests must share
    // one stored draw, as in corner(); a new call per test would change the shares.
    int pct() { return (int)(m_rng() % 100); }
    // An entry listed twice is drawn twice as often; the tables below use this for weighting.
    template <size_t N> const char* pick(const char* const (&a)[N]) { return a[m_rng() % N]; }

    string sep()
    {
        static const char* const s[] = {" ", " ", " ", "\t", "  ", " \t", "\r "};
        return pick(s);
    }
    string number()
    {
        // Forms where two number readers could differ: no number at all, a number only at the
        // front, commas that split one token into several, and values outside the float range.
        // 3.4028236e38 lies just above FLT_MAX, far enough to overflow when rounded to float.
        static const char* const odd[] = {"1e39", "-1e39", "x", "1e", ".", "-", ".5", "5.", "+2", "0x1p3", "inf",
                                          "nan", "\v", "\v3", "1,2", ",", "1e-50", "-0", "00012", "3.4028236e38"};
        if (pct() < 12)
            return pick(odd);
        char b[64];
        // The subtraction wraps in unsigned arithmetic; the cast to int turns it back into -10000
        // to 10000. A draw of 0 gives -10000, which a direct cast to double would make a huge
        // positive number. The divisor is at least 1.
        const double v = (double)(int)(m_rng() % 20001 - 10000) / (double)(1 + m_rng() % 1000);
        static const char* const fmts[] = {"%.6f", "%g", "%.9g", "%e", "%.2f"};
        // The longest result, "-10000.000000", has 13 characters, well within the buffer.
        std::snprintf(b, sizeof b, pick(fmts), v);
        return b;
    }
    string numbers(const char* key, size_t nUsual)
    {
        // About 3 in 100 lines have one number too few and 7 in 100 have one or two too many.
        // Short lines are kept rare because in an OBJ text nothing after them is read.
        size_t n = nUsual;
        const int r = pct();
        if (r < 3)
            n = nUsual - 1; // too few: the reading stops
        else if (r < 10)
            n = nUsual + 1 + m_rng() % 2;
        string s = key;
        for (size_t i = 0; i < n; i++)
            s += sep() + number();
        return s;
    }
    string index()
    {
        static const char* const odd[] = {"0", "-1", "x", "99999999999999999999", "+2", "3abc", "\v4", "-0"};
        if (pct() < 10)
            return pick(odd);
        // Only 1 to 7, so that faces share corners and often hit elements already read, while some
        // indices still point past the end, above all early in a text.
        return std::to_string(1 + m_rng() % 7);
    }
    string corner()
    {
        // 97 of 100 corners have enough parts to be read. The other 3 stop the reading, and with
        // three corners per face that already ends about one text in 11 at each face, so raising
        // their share would leave little text read.
        const int r = pct();
        if (r < 60)
            return index() + "/" + index() + "/" + index();
        if (r < 85)
            return index() + "//" + index();
        if (r < 87)
            return index(); // too few parts: the reading stops
        if (r < 88)
            return index() + "/" + index();
        if (r < 92)
            return index() + "//" + index() + "//" + index();
        if (r < 96)
            return "//" + index() + "/" + index();
        return index() + "/" + index() + "/" + index() + "/" + index();
    }
    string face()
    {
        const int r = pct();
        // Two or four corners, 2 faces in 100 each: both counts are refused by the reader.
        const size_t n = r < 2 ? 2 : r < 4 ? 4 : 3;
        string s = "f";
        for (size_t i = 0; i < n; i++)
            s += sep() + corner();
        return s;
    }
    string junk()
    {
        static const char alpha[] = "vtnfo /0123456789.-e\v\t,#x";
        string s;
        // Length 0 to 11. The zero byte is drawn apart, since "sizeof alpha - 1" leaves out the
        // terminator of the table; it is appended as a char, so it really lands inside the string.
        for (size_t n = m_rng() % 12; n > 0; n--)
            s += pct() < 3 ? '\0' : alpha[m_rng() % (sizeof alpha - 1)];
        return s;
    }
    string nameArg(const char* const (&names)[4])
    {
        // A missing name is rare because after "usemtl" or "mtllib" it stops the OBJ reading.
        return pct() < 2 ? "" : sep() + pick(names);
    }

    string objLine()
    {
        static const char* const objNames[] = {"A", "B", "Body", "x/y"};
        static const char* const mtlNames[] = {"red", "blue", "none", "tex"};
        // SetUp() does not write model_diff_none.mtl, so naming it exercises the path of a missing
        // library. Likewise no library defines the material "none".
        static const char* const libs[] = {"model_diff_a.mtl", "model_diff_b.mtl", "model_diff_none.mtl",
                                           "model_diff_a.mtl"};
        static const char* const other[] = {"# v 1 2", "", " ", "\r", "g grp", "s off", "vp 1 2", "l 1 2",
                                            "V 1 2 3", " #", "o"};
        const int r = pct();
        if (r < 20)
            return numbers("v", 3);
        if (r < 28)
            return numbers("vt", 2);
        if (r < 36)
            return numbers("vn", 3);
        if (r < 66)
            return face();
        if (r < 71)
            return "o" + (pct() < 80 ? sep() + pick(objNames) : "");
        if (r < 77)
            return "usemtl" + nameArg(mtlNames);
        if (r < 80)
            return "mtllib" + nameArg(libs);
        if (r < 90)
            return pick(other);
        if (r < 95)
            return junk();
        // A vector line with white space before the key and after the last number.
        return sep() + numbers(pct() < 50 ? "v" : "vn", 3) + sep();
    }
    string mtlLine()
    {
        // "red" stands twice, so that a text often defines the same material again.
        static const char* const mtlNames[] = {"red", "blue", "tex", "red"};
        static const char* const texNames[] = {"a.png", "sub/b.png", "a.png", "c d.png"};
        static const char* const colKeys[] = {"Ka", "Kd", "Ks", "Ke"};
        static const char* const other[] = {"# x", "", " ", "illum 2", "Ni 1.5", "map_Ks a.png", "kd 1 1 1"};
        const int r = pct();
        if (r < 15)
            return "newmtl" + nameArg(mtlNames);
        if (r < 50) {
            // 0 to 5 numbers, so a colour may be empty, partial or too long.
            const size_t n = (size_t)(m_rng() % 6);
            string s = pick(colKeys);
            for (size_t i = 0; i < n; i++)
                s += sep() + number();
            return s;
        }
        if (r < 65)
            return numbers(pct() < 50 ? "Ns" : "d", 1);
        if (r < 75)
            return "map_Kd" + nameArg(texNames) + (pct() < 20 ? " extra" : "");
        if (r < 85)
            return pick(other);
        return junk();
    }

    template <class F> string text(F lineFn, size_t maxLines)
    {
        string s;
        const size_t n = m_rng() % (maxLines + 1);
        for (size_t i = 0; i < n; i++) {
            s += lineFn();
            // The 70 percent draw is made for the last line only: 3 in 10 non-empty texts end
            // without a line end. The lines before it always get one.
            if (i + 1 < n || pct() < 70)
                s += pct() < 15 ? "\r\n" : "\n";
        }
        return s;
    }

    // All draws come from this one sequence. Adding, removing or reordering a draw in any method
    // changes every later text.
    std::mt19937 m_rng;
};

//--------------------------------------------------------------------------
// Comparison
//--------------------------------------------------------------------------
template <class T> bool sameBits(const vector<T>& a, const vector<T>& b)
{
    // Bytes are compared, not values: -0 differs from 0, and a NaN equals the same NaN, which ==
    // would get wrong both ways. T must have no padding. The empty case is split off because
    // data() may then be null, which memcmp must not get.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

void expectSameMaterial(const TMaterial& a, const TMaterial& b, const string& sWhere)
{
    // Compares four colours as one block from m_amb on, so they must stay adjacent in TMaterial.
    // The name is not compared here; the callers do that.
    EXPECT_EQ(0, std::memcmp(&a.m_amb, &b.m_amb, sizeof(TColor) * 4)) << sWhere;
    EXPECT_EQ(0, std::memcmp(&a.m_shns, &b.m_shns, sizeof(float))) << sWhere;
    EXPECT_EQ(0, std::memcmp(&a.m_topAlpha, &b.m_topAlpha, sizeof(float))) << sWhere;
}

// The lines of the model reader itself: those of the image reader (the
// reader decodes the pictures the text names; none exists here) left out.
vector<string> readerLines(const votest::LogCapture& log)
{
    vector<string> v;
    for (const string& l : log.lines()) {
        // Relies on the image reader writing its two lines back to back: the first has already
        // been stored when the second arrives, so it is taken out again.
        if (l.find("ctl:ERROR:Image format not supported for '") == 0)
            v.pop_back(); // the "Fail to open file [...]" line before it is the image reader's too
        else if (l.find(":Load VoImg ") == string::npos)
            v.push_back(l);
    }
    return v;
}

// Image file name a texture was cached under; "" when it is not cached.
string texNameOf(const CTestLoader& ldr, const Sp<const TTexRead>& p)
{
    // Searches by pointer, not by content: the material must hold the very object that the cache
    // holds.
    for (const auto& kv : ldr.m_texLib.all())
        if (kv.second == p)
            return kv.first;
    return "";
}

void expectSameTables(const RefModelReader& ref, const CTestLoader& ldr)
{
    // Equal sizes plus a successful lookup of each reference name show that neither side has an
    // extra material.
    ASSERT_EQ(ref.m_mtlLib.size(), ldr.m_mtlLib.size());
    for (const auto& kv : ref.m_mtlLib) {
        const auto p = ldr.m_mtlLib.lookup(kv.first);
        ASSERT_TRUE(p) << kv.first;
        expectSameMaterial(kv.second.m_mat, *p->m_pMat, "material " + kv.first);
        EXPECT_EQ(kv.first, p->m_pMat->m_sName);
        EXPECT_EQ(kv.second.m_sTex, texNameOf(ldr, p->m_pTex)) << kv.first;
    }
    vector<string> keys;
    ldr.m_texLib.getKeys(keys);
    // The order counts too: getKeys() must deliver the names in the order in which the reference
    // set iterates.
    EXPECT_EQ(vector<string>(ref.m_texNames.begin(), ref.m_texNames.end()), keys);
}

void expectSameObjResult(const RefModelReader& ref, const CTestLoader& ldr)
{
    const TMeshData& a = ref.m_mesh;
    const TMeshData& b = ldr.m_meshData;
    EXPECT_TRUE(sameBits(a.m_verts.getAry(), b.m_verts.getAry()));
    EXPECT_TRUE(sameBits(a.m_texCords.getAry(), b.m_texCords.getAry()));
    EXPECT_TRUE(sameBits(a.m_normals.getAry(), b.m_normals.getAry()));
    // The loader's working mesh keeps only the faces since the last cut, so the whole list comes
    // from allFaces().
    EXPECT_TRUE(sameBits(a.m_faces.getAry(), ldr.allFaces()));
    // These two must be ASSERTs: the loop below indexes all three lists by the reference's count.
    ASSERT_EQ(ref.m_cuts.size(), ldr.m_cuts.size());
    ASSERT_EQ(ref.m_cuts.size(), ldr.getModels().size());
    size_t faceSum = 0;
    for (size_t i = 0; i < ref.m_cuts.size(); i++) {
        const votest::TRefCut& c = ref.m_cuts[i];
        EXPECT_EQ(c.m_sName, ldr.m_cuts[i].m_sName) << "cut " << i;
        EXPECT_EQ(c.m_faceNum, ldr.m_cuts[i].m_faces.size()) << "cut " << i;
        const TPartRead& part = ldr.getModels()[i];
        expectSameMaterial(c.m_mtl.m_mat, *part.getMaterial(), "cut " + std::to_string(i));
        EXPECT_EQ(c.m_mtl.m_mat.m_sName, part.getMaterial()->m_sName);
        EXPECT_EQ(c.m_mtl.m_sTex, texNameOf(ldr, part.getTexture())) << "cut " << i;
        faceSum += c.m_faceNum;
    }
    // The sum covers cut faces only; faces dropped by a stopped reading are in the list compared
    // above but not in this count.
    EXPECT_EQ(faceSum, ldr.getInfo().m_N_face);
    expectSameTables(ref, ldr);
}

string printable(const string& s)
{
    string o;
    for (char ch : s) {
        const unsigned char c = (unsigned char)ch;
        // Other control bytes appear as a backslash and their decimal value, a tab as \9; a line
        // feed is shown and also breaks the line.
        o += c == '\n' ? string("\\n\n") : (c >= 0x20 && c < 0x7f) ? string(1, (char)c) : "\\" + std::to_string(c);
    }
    return o;
}

class ReaderDifferential : public ::testing::Test {
protected:
    void SetUp() override
    {
        votest::writeTestFile("model_diff_a.mtl", "newmtl red\nKd 1 0 0\nmap_Kd a.png\nnewmtl tex\nmap_Kd a.png\n");
        // Starts with a colour before any "newmtl", and defines "red" again, so the order in which
        // a text loads the two libraries matters.
        votest::writeTestFile("model_diff_b.mtl", "Kd 0 1 0\nnewmtl blue\nKd 0 0 1\nNs 20\nnewmtl red\nKa 1 1 1\n");
    }
};

} // namespace

// The generated OBJ texts, read by the reference and by the engine's reader
// set up by cfg (called with the text's number).
template <class F> void compareObjTexts(F cfg, int texts = 4000)
{
    // The fixed seed gives the one-thread and the two-thread test the same texts; a smaller count
    // takes the first ones of the same sequence.
    CTextGen gen(1234);
    for (int i = 0; i < texts; i++) {
        const string s = gen.text([&] { return gen.objLine(); }, 40);
        RefModelReader ref;
        ref.m_sPath = votest::testOutDir();
        CTestLoader ldr;
        ldr.m_sPath = ref.m_sPath;
        cfg(ldr, i);
        bool okRef, okLdr;
        vector<string> logRef, logLdr;
        {
            // Each reader gets its own capture in its own scope, so that neither list holds lines
            // of the other.
            votest::LogCapture log;
            okRef = ref.readObj(s);
            logRef = log.lines();
        }
        {
            votest::LogCapture log;
            okLdr = ldr.readObjText(s);
            logLdr = readerLines(log);
        }
        SCOPED_TRACE("text:\n" + printable(s));
        EXPECT_EQ(okRef, okLdr);
        EXPECT_EQ(logRef, logLdr);
        expectSameObjResult(ref, ldr);
        // An ASSERT in a helper leaves only that helper, so the failure is checked here. Stopping
        // at the first bad text keeps the output to one case.
        if (::testing::Test::HasFailure())
            return;
    }
}

TEST_F(ReaderDifferential, ObjTexts)
{
    compareObjTexts([](CTestLoader& ldr, int) { ldr.m_cfg.m_isThreaded = false; });
}

// The two-thread reading, with batches of 1 to 7 lines, on the same texts
// (the first 500 under emulation, where starting a thread per text is slow).
TEST_F(ReaderDifferential, ObjTextsThreaded)
{
    compareObjTexts(
        [](CTestLoader& ldr, int i) {
            ldr.m_cfg.m_isThreaded = true;
            // Text 0 gets batches of 1 line, text 6 of 7, text 7 of 1 again, so batch borders fall
            // at varying places.
            ldr.m_cfg.m_batchLines = 1 + (size_t)i % 7;
        },
        votest::rounds(4000, 500));
}

TEST_F(ReaderDifferential, MtlTexts)
{
    CTextGen gen(5678);
    for (int i = 0; i < 4000; i++) {
        const string s = gen.text([&] { return gen.mtlLine(); }, 30);
        RefModelReader ref;
        CTestLoader ldr;
        // No such folder exists, so the pictures named by "map_Kd" cannot be opened; readerLines()
        // takes out the messages this causes.
        ldr.m_sPath = "/no/such/folder/";
        bool okRef, okLdr;
        vector<string> logRef, logLdr;
        {
            votest::LogCapture log;
            okRef = ref.readMtl(s);
            logRef = log.lines();
        }
        {
            votest::LogCapture log;
            okLdr = ldr.readMtlText(s);
            logLdr = readerLines(log);
        }
        SCOPED_TRACE("text:\n" + printable(s));
        // Unlike an OBJ text, a broken MTL text is still expected to read as a success, short or
        // bad numbers included.
        EXPECT_TRUE(okRef);
        EXPECT_EQ(okRef, okLdr);
        EXPECT_EQ(logRef, logLdr);
        expectSameTables(ref, ldr);
        if (HasFailure())
            return;
    }
}
