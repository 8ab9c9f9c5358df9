// The two-thread OBJ reading against the one-thread reading: the same
// result, the same log lines in the same order (all written on the calling
// thread), the same working mesh, the same cuts and models, whatever the
// batch size, with errors, cuts and MTL files at every batch border.
#include "ModelTestLoader.h"
#include "ThreadedReadKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vo3d;
using std::string;
using std::vector;
using votest::CTestLoader;
using votest::sameBits;
using votest::readOneWay;

namespace {

// What the strict reader keeps besides its parts: every face as read, and
// their count.
void expectSameFaces(const CTestLoader& a, const CTestLoader& b)
{
    EXPECT_TRUE(sameBits(a.allFaces(), b.allFaces(), "faces read"));
    EXPECT_EQ(a.getInfo().m_N_face, b.getInfo().m_N_face);
}

void expectSameLoad(const CTestLoader& a, const CTestLoader& b)
{
    votest::expectSameParts(a, b);
    expectSameFaces(a, b);
}

using TRun = votest::TReadRun;

// The threaded reading of s with batches of 1 to maxBatch lines (and one
// batch for everything) against the one-thread reading.
void expectSameAsOneThread(const string& s, size_t maxBatch, const string& sFile = "")
{
    vector<size_t> sizes;
    for (size_t n = 1; n <= maxBatch; n++)
        sizes.push_back(n);
    sizes.push_back(1u << 20);
    votest::compareWithOneThread<CTestLoader>(s, sFile, sizes, expectSameFaces);
}

const string K_tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 1\n";

class ObjThreaded : public ::testing::Test {
protected:
    void SetUp() override
    {
        votest::writeTestFile("model_thr_a.mtl", "newmtl red\nKd 1 0 0\nmap_Kd a.png\nnewmtl blue\nKd 0 0 1\n");
    }
};

} // namespace

TEST_F(ObjThreaded, CutsMaterialsAndMessagesAtEveryBatchBorder)
{
    // Every kind of line the calling thread acts on, a number that does not
    // convert, a face that refers to a position read after its cut, a
    // missing MTL file (its message comes from the calling thread's MTL
    // reading, between the reader's own), lines that are ignored.
    const string s = "# head\nmtllib model_thr_a.mtl\n" + K_tri +
                     "o A\nusemtl red\nf 1/1/1 2/2/1 3/3/1\nf 1/1/1 2/2/1 5/3/1\nv 1 x 2\n\n"
                     "mtllib model_thr_none.mtl\no B\nusemtl nothing\nf 3/3/1 2/2/1 1/1/1\nusemtl blue\n"
                     "f 1//1 2//1 3//1\no\no C\nv 4 5 6\ng grp\nf 4/1/1 1/1/1 2/1/1\r\n"
                     "vt 0.5\nf 1/1/1 2/2/1 3/3/1";
    expectSameAsOneThread(s, 30);
}

TEST_F(ObjThreaded, StoppingLineAtEveryBatchBorder)
{
    // Each stopping line, at each place: the models cut before it, the
    // messages up to it, nothing after it.
    const vector<string> stops = {"v 1 2", "vt", "vn 1 1", "f 1/1/1 2/2/1", "f 1/1/1 2/2/1 3/3/1 1/1/1",
                                  "f 1/1/1 2 3/3/1", "mtllib", "usemtl"};
    for (const string& sStop : stops) {
        SCOPED_TRACE(sStop);
        const string s = K_tri + "o A\nf 1/1/1 2/2/1 3/3/1\nv 1 y 1\no B\nf 3/3/1 2/2/1 1/1/1\n" + sStop +
                         "\nmtllib model_thr_none.mtl\no C\nf 1/1/1 2/2/1 3/3/1\nv 1 2\n";
        expectSameAsOneThread(s, 16);
    }
}

TEST_F(ObjThreaded, TextsWithoutFacesOrLines)
{
    for (const string& s : {string(""), string("\n\n"), string("o A\no B\n"), K_tri, string("v 1 2 3")})
        expectSameAsOneThread(s, 4);
}

TEST_F(ObjThreaded, FileReadInBlocks)
{
    // Lines across the reader's block borders and a line longer than a
    // block; an error line far into the file.
    string s = K_tri + "# " + string(700 * 1024, 'x') + "\n";
    for (int i = 0; i < 20000; i++)
        s += "v " + std::to_string(i) + ".5 -" + std::to_string(i % 97) + " 1e-3\r\nf " + std::to_string(i + 1) +
             "/1/1 2/2/1 3/3/1\n" + (i % 5000 == 4999 ? "o part" + std::to_string(i) + "\n" : "");
    const string sFile = votest::writeTestFile("model_thr_blocks.obj", s + "o Last\nf 1/1/1 2/2/1 3/3/1\nf 1 2 3\n");
    CTestLoader one, two;
    const TRun r1 = readOneWay(one, "", sFile, false, 1);
    const TRun r2 = readOneWay(two, "", sFile, true, 1000);
    EXPECT_FALSE(r2.m_isOK);
    EXPECT_EQ(r1.m_isOK, r2.m_isOK);
    EXPECT_EQ(r1.m_log, r2.m_log);
    ASSERT_EQ(5u, two.m_cuts.size());
    expectSameLoad(one, two);
}

TEST_F(ObjThreaded, ReadErrorAndMissingFile)
{
    for (const string& sFile : {string("/proc/self/mem"), string("/no/such/model.obj")}) {
        CTestLoader one, two;
        const TRun r1 = readOneWay(one, "", sFile, false, 1);
        const TRun r2 = readOneWay(two, "", sFile, true, 1);
        EXPECT_FALSE(r2.m_isOK);
        ASSERT_EQ(1u, r2.m_log.size());
        EXPECT_EQ(r1.m_log, r2.m_log);
        EXPECT_EQ(0u, two.getModels().size());
    }
}

TEST(ObjThreadedCfg, ReaderAloneReadsOnOneThreadWhateverTheEngineSays)
{
    // Readers run without the engine (on any thread): the engine's setting
    // reaches them only through VoModel::loadFile.
    Sp<VoEng> pEng = VoEng::getInstance();
    pEng->m_cfg.m_isLoadThreaded = true;
    EXPECT_FALSE(VoModelLoader().m_cfg.m_isThreaded);
    EXPECT_EQ(0, VoModelLoader().m_cfg.m_decodeThreads);
    pEng->m_cfg.m_isLoadThreaded = false;
}
