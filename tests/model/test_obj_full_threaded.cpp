// The full OBJ reading with a worker thread against the one-thread full
// reading: the same result, the same log lines in the same order (all
// written on the calling thread), the same parts with the same meshes and
// materials, whatever the batch size, with every kind of line at every
// batch border. Also: the progress follows the batches, a cancel stops it.
#include "FullTestLoader.h"
#include "ModelTestLoader.h"
#include "ThreadedReadKit.h"

#include "Vo3d/read/VoReadProgress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Vo3d;
using std::string;
using std::vector;
using votest::CFullTestLoader;
using votest::TReadRun;

namespace {

// The full reading of s (or of the file sFile) on two threads, in batches
// of a few lines, so that each line sits at some batch border, and in the
// default batch, against the one-thread reading; returns the latter's run.
TReadRun expectSameAsOneThread(const string& s, const string& sFile = "")
{
    // The parts hold every triangle, the working mesh every element and
    // the generated normals: nothing more to compare.
    auto nothingMore = [](const CFullTestLoader&, const CFullTestLoader&) {};
    return votest::compareWithOneThread<CFullTestLoader>(s, sFile, {1, 2, 3, 7, VoModelLoader::TCfg().m_batchLines},
                                                         nothingMore);
}

// Three of each element.
const string K_tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 1\nvn 0 1 0\nvn 1 0 0\n";

// The text as UTF-16 (little or big end, with or without its mark).
vector<string> asUtf16(const string& s)
{
    string sLE = "\xFF\xFE", sBE = "\xFE\xFF", sNoBom;
    for (char c : s) {
        sLE += string(1, c) + '\0';
        sBE += string(1, '\0') + c;
        sNoBom += string(1, c) + '\0';
    }
    return {sLE, sBE, sNoBom};
}

// n corners on a circle, then one face of them all.
string circleFace(int n)
{
    string s, f = "f";
    for (int i = 0; i < n; i++) {
        const double a = 6.283185307179586 * i / n;
        s += "v " + std::to_string(std::cos(a)) + " " + std::to_string(std::sin(a)) + " 0\n";
        f += " " + std::to_string(-n + i) + "//1";
    }
    return s + "vn 0 0 1\n" + f + "\n";
}

string joined(const vector<string>& lines)
{
    string s;
    for (const string& l : lines)
        s += l;
    return s;
}

string withCrLf(const string& s)
{
    string r;
    for (char c : s)
        r += c == '\n' ? string("\r\n") : string(1, c);
    return r;
}

struct TTextCase {
    const char* m_sWhat;
    string m_s;
    bool m_isOK;   // of the one-thread reading: the text does what its case says
    size_t m_nParts;
    size_t m_nLog; // log lines
};

class ObjFullThreaded : public ::testing::Test {
protected:
    void SetUp() override
    {
        votest::writeTestFile("model_fthr.mtl",
                              "newmtl red\nKd 1 0 0\nmap_Kd model_fthr_red.png\nnewmtl blue\nKd 0 0 1\n"
                              "newmtl wood grain\nKd 0.5 0.3 0\n");
    }
};

} // namespace

TEST_F(ObjFullThreaded, SameReadingAsOneThreadForEveryKindOfLine)
{
    const string sPoly = "v 0 0 0\nv 2 0 0\nv 2 2 0\nv 1 1 0\nv 0 2 0\nvt 0 0\nvt 1 0\nvt 1 1\nvn 0 0 1\n";
    const string sMtl = "mtllib model_fthr.mtl\n" + K_tri;
    const string sSwitch = sMtl + "f 1/1/1 2/2/1 3/3/1\nusemtl red\nf 1/1/1 2/2/1 3/3/1\nusemtl blue\n"
                                  "f 3/3/1 2/2/1 1/1/1\nusemtl red\nf 1/1/1 3/3/1 2/2/1\nf 1 2 3\no A\n"
                                  "f 1/1/1 2/2/1 3/3/1\nusemtl wood grain\nf 1 2 3\nf 2/2/2 3/3/3 1/1/1\n"
                                  "usemtl nothing\nf 1/1/1 2/2/1 3/3/1\no\nusemtl\nmtllib\nusemtl blue\no B\n"
                                  "o C\nf 1/1/1 2/2/1 3/3/1\nusemtl red\nf 3/3/3 2/2/2 1/1/1\nusemtl blue\n"
                                  "f 1/1/1 3/3/1 2/2/1\nmtllib model_fthr_none.mtl\nf 2/2/1 3/3/1 1/1/1\n";
    const TTextCase cases[] = {
        {"polygons and corner forms",
         sPoly + "f 1/1/1 2/2/1 3/3/1\nf 1/1/1 2/2/1 3/3/1 4/1/1 5/2/1\nf 1 2 3 4\nf 1/1 2/2 3/3\n"
                 "f 1//1 2//1 3//1 5//1\nf 1/1/1 2 3//1\nf 2/2/1 3/3/1 5/1/1\n",
         true, 1, 0},
        {"negative indices",
         K_tri + "f -3/-3/-1 -2/-2/-1 -1/-1/-1\nv 5 5 5\nf -1/1/1 1/2/1 2/3/1\nf -4 -3 -2 -1\n"
                 "f -5/1/1 1/1/1 2/1/1\nf 1/-3/-3 2/-2/-2 3/-1/-1\n",
         false, 1, 1},
        {"smoothing groups",
         "v 0 0 1\nv 1 0 0\nv 0 1 0\nv -1 0 0\nvt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 1\ns 1\nf 1 2 3\nf 1 3 4\n"
         "f 1/1 4/2 2/3\ns off\nf 1 2 4\ns 2\nf 2 3 4\nf 1//1 2 3\ns 0\nf 1 2 3\ns x7\nf 1 3 4\ns\n"
         "s 1\nf 1/1/1 2/2/1 3/3/1\nf 4 2 3\n",
         true, 1, 1},
        // The missing picture of "red" logs 3 lines, the missing MTL file 1.
        {"usemtl and o switching back and forth, mtllib", sSwitch, true, 8, 8},
        {"numbers that do not convert or are missing",
         "v 1 x 2\nv 1 2\nv 0 1 0 1 0.5 0.5\nvt a\nvt 0.5\nvt 0.5 0.5 0\nvn 1 2\nvn 0 0 1e999\nv 1e-50 2 3\n"
         "f 1/1/1 2/2/2 3/3/1\nf 4/1/1 2/2/2 3/3/1\nvn 0,5 1 0\nf 1/1/3 2/2/3 3/3/3\n",
         false, 1, 5},
        {"indices that name nothing, corners not understood",
         K_tri + "f 0/1/1 2/2/1 3/3/1\nf 1/1/1 2/2/1 4/1/1\nf 1/1/1 2/4/1 3/3/1\nf 1/1/1 2/2/2 3/3/4\n"
                 "v 1 1 1\nvt 1 1\nvn 0 1 1\nf 1/1/1 2/2/1 4/1/1\nf 1/4/4 2/2/1 3/3/1\nf 1/1/1 2/2/1\nf\n"
                 "f 1/x/1 2/2/1 3/3/1\nf 1/1/1/1 2 3\nf 99999999999999999999/1/1 2 3\nf 1/1/1 2/2/1 3/3/1 x\n"
                 "f 1/1/1 2/2/1 3/3/1\n",
         false, 1, 10},
        {"line and point elements, ignored keywords",
         K_tri + "l 1 2\ng grp\np 1\nf 1/1/1 2/2/1 3/3/1\nl 2 3\nvp 0.5\ncstype bezier\n  # indented\n\t\n",
         true, 1, 1},
        {"UTF-8 byte-order mark before an element", "\xEF\xBB\xBFv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", true, 1, 0},
        {"UTF-8 byte-order mark before a comment",
         "\xEF\xBB\xBF# head\n" + K_tri + "f 1/1/1 2/2/1 3/3/1\n", true, 1, 0},
        {"plain element on the first line", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\nf 1/1/1 2/1/1 3/1/1\n", true,
         1, 0},
        {"lines longer than usual",
         "# " + string(300000, 'x') + "\nv 1." + string(3000, '0') + "1 2 3\n" + circleFace(300) + "o " +
             string(5000, 'n') + "\nusemtl " + string(4000, 'm') + "\nf 1 2 3\n",
         true, 2, 1},
        {"CRLF line ends", withCrLf(sSwitch + "\n" + sPoly + "f -5/1/1 -4/2/1 -3/3/1 -2/1/1\n"), true, 8, 8},
        {"no face", K_tri + "o A\no B\nusemtl x\n", true, 0, 1},
        {"empty", "", true, 0, 0},
        {"blank lines only", "\n\n  \n\t\r\n", true, 0, 0},
        {"no line end at the end", K_tri + "f 1/1/1 2/2/2 3/3/3", true, 1, 0},
        {"face without elements", "f 1 2 3\nf 1/1/1 2/2/2 3/3/3\n", false, 0, 6},
    };
    for (const TTextCase& c : cases) {
        SCOPED_TRACE(c.m_sWhat);
        const TReadRun r = expectSameAsOneThread(c.m_s);
        EXPECT_EQ(c.m_isOK, r.m_isOK);
        EXPECT_EQ(c.m_nLog, r.m_log.size()) << joined(r.m_log);
        CFullTestLoader one;
        votest::readOneWay(one, c.m_s, "", false, 1);
        EXPECT_EQ(c.m_nParts, one.getModels().size());
    }
}

TEST_F(ObjFullThreaded, Utf16IsRefusedOnTheFirstLine)
{
    for (const string& s : asUtf16(K_tri + "f 1/1/1 2/2/2 3/3/3\n")) {
        const TReadRun r = expectSameAsOneThread(s);
        EXPECT_FALSE(r.m_isOK);
        ASSERT_EQ(1u, r.m_log.size());
        EXPECT_EQ("ctl:ERROR:[Ln 1]:UTF-16 text is not supported, save the file as UTF-8\n", r.m_log[0]);
    }
}

TEST_F(ObjFullThreaded, FileReadInBlocks)
{
    // Lines across the reader's block borders, a line longer than a block,
    // CRLF lines, materials switching, errors far into the file.
    string s = "mtllib model_fthr.mtl\r\n" + K_tri + "# " + string(700 * 1024, 'x') + "\n";
    for (int i = 0; i < 20000; i++) {
        const string n = std::to_string(i + 4);
        s += "v " + std::to_string(i) + ".5 -" + std::to_string(i % 97) + " 1e-3\r\nf " + n + "/1/1 2/2/2 3/3/3\n";
        s += i % 7 == 0 ? "f " + n + " -2 -3 1\n" : "";
        s += i % 3000 == 0 ? "usemtl " + string(i / 3000 % 2 ? "red" : "blue") + "\r\no part" + n + "\n" : "";
        s += i % 4999 == 0 ? "f " + n + "/1/9 1/1/1 2/2/2\nusemtl red\n" : "";
    }
    const string sFile = votest::writeTestFile("model_fthr_blocks.obj", s + "o Last\nf 1/1/1 2/2/2 3/3/3\nl 1 2\n");
    const TReadRun r = expectSameAsOneThread("", sFile);
    EXPECT_FALSE(r.m_isOK);
    EXPECT_EQ(9u, r.m_log.size()) << joined(r.m_log); // 3 for the missing picture, 5 bad faces, 1 for "l"
}

TEST_F(ObjFullThreaded, ReadErrorAndMissingFile)
{
    for (const string& sFile : {string("/proc/self/mem"), string("/no/such/model.obj")}) {
        SCOPED_TRACE(sFile);
        const TReadRun r = expectSameAsOneThread("", sFile);
        EXPECT_FALSE(r.m_isOK);
        EXPECT_EQ(1u, r.m_log.size());
    }
}

namespace {

// About 1.4 MB of OBJ text, several blocks of the reader.
string progressFile()
{
    string s = K_tri;
    for (int i = 0; i < 40000; i++)
        s += "v " + std::to_string(i) + " 1 2\nf -1/1/1 2/2/2 3/3/3\n";
    return votest::writeTestFile("model_fthr_progress.obj", s + "usemtl x\nf 1 2 3 -1\n");
}

// The full reading of sFile with a progress callback (f: the fraction, its
// call count from 1; false cancels).
template <class FOnProgress> TReadRun readWithProgress(CFullTestLoader& ldr, const string& sFile, bool isThreaded, FOnProgress f)
{
    int nCalls = 0;
    CReadProgress progress([&](float v) { return f(v, ++nCalls); });
    ldr.m_ldr.setProgress(&progress);
    TReadRun r = votest::readOneWay(ldr, "", sFile, isThreaded, 1000);
    ldr.m_ldr.setProgress(nullptr);
    return r;
}

} // namespace

TEST_F(ObjFullThreaded, ProgressFollowsTheBatchesTaken)
{
    // One thread: a step per block read (256 KB). Two: a step per batch the
    // calling thread has taken, about 80 batches of 1000 lines.
    const string sFile = progressFile();
    vector<float> one, two;
    CFullTestLoader a, b;
    auto note = [](vector<float>& seen) {
        return [&seen](float v, int) {
            seen.push_back(v);
            return true;
        };
    };
    const TReadRun r1 = readWithProgress(a, sFile, false, note(one));
    const TReadRun r2 = readWithProgress(b, sFile, true, note(two));
    EXPECT_EQ(r1.m_log, r2.m_log);
    votest::expectSameParts(a, b);
    EXPECT_LE(one.size(), 8u);
    EXPECT_GE(two.size(), 40u);
    for (size_t i = 1; i < two.size(); i++)
        EXPECT_LT(two[i - 1], two[i]) << i;
}

TEST_F(ObjFullThreaded, CancelThroughTheProgressStopsTheReading)
{
    const string sFile = progressFile();
    for (int cancelAt : {1, 2, 5}) {
        SCOPED_TRACE("cancelled at call " + std::to_string(cancelAt));
        CFullTestLoader ldr;
        int nLast = 0;
        const TReadRun r = readWithProgress(ldr, sFile, true, [&](float, int n) { return (nLast = n) < cancelAt; });
        EXPECT_FALSE(r.m_isOK);
        EXPECT_EQ(cancelAt, nLast); // never asked again
        EXPECT_TRUE(r.m_log.empty()); // nor the line and face at the end
        EXPECT_TRUE(ldr.getModels().empty());
        EXPECT_LT(ldr.m_meshData.m_verts.size(), 40003u);
    }
}
