// The two-thread OBJ reading against the one-thread reading: the same
// result, the same log lines in the same order (all written on the calling
// thread), the same working mesh, the same cuts and models, whatever the
// batch size, with errors, cuts and MTL files at every batch border.
#include "ModelTestLoader.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace Vo3d;
using std::string;
using std::vector;
using votest::CTestLoader;

namespace {

template <class T> ::testing::AssertionResult sameBits(const vector<T>& a, const vector<T>& b, const char* sWhat)
{
    if (a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << sWhat << " differ (sizes " << a.size() << ", " << b.size() << ")";
}

::testing::AssertionResult sameMesh(const TMeshData& a, const TMeshData& b)
{
    if (a.m_sName != b.m_sName)
        return ::testing::AssertionFailure() << "names " << a.m_sName << ", " << b.m_sName;
    auto r = sameBits(a.m_verts.getAry(), b.m_verts.getAry(), "positions");
    if (r)
        r = sameBits(a.m_texCords.getAry(), b.m_texCords.getAry(), "texture coordinates");
    if (r)
        r = sameBits(a.m_normals.getAry(), b.m_normals.getAry(), "normals");
    if (r)
        r = sameBits(a.m_faces.getAry(), b.m_faces.getAry(), "faces");
    return r;
}

string texNameOf(const CTestLoader& ldr, const Sp<const TTexRead>& p)
{
    for (const auto& kv : ldr.m_texLib.all())
        if (kv.second == p)
            return kv.first;
    return "";
}

void expectSameLoad(const CTestLoader& a, const CTestLoader& b)
{
    EXPECT_TRUE(sameMesh(a.m_meshData, b.m_meshData)) << "working mesh";
    EXPECT_TRUE(sameBits(a.allFaces(), b.allFaces(), "faces read"));
    ASSERT_EQ(a.m_cuts.size(), b.m_cuts.size());
    for (size_t i = 0; i < a.m_cuts.size(); i++)
        EXPECT_TRUE(sameMesh(a.m_cuts[i], b.m_cuts[i])) << "cut " << i;
    ASSERT_EQ(a.getModels().size(), b.getModels().size());
    for (size_t i = 0; i < a.getModels().size(); i++) {
        const VoMaterial& ma = *a.getModels()[i].getMaterial();
        const VoMaterial& mb = *b.getModels()[i].getMaterial();
        EXPECT_EQ(ma.m_sName, mb.m_sName) << "model " << i;
        EXPECT_EQ(0, std::memcmp(&ma.m_amb, &mb.m_amb, sizeof(TColor) * 4)) << "model " << i;
        EXPECT_EQ(texNameOf(a, a.getModels()[i].getTexture()), texNameOf(b, b.getModels()[i].getTexture()));
    }
    EXPECT_EQ(a.getInfo().m_N_face, b.getInfo().m_N_face);
    EXPECT_EQ(a.m_mtlLib.size(), b.m_mtlLib.size());
}

// A log sink that notes which thread wrote each line.
class CThreadLog : public votest::LogCapture {
public:
    void logMsgBase(const string& sMsg) override
    {
        m_threads.push_back(std::this_thread::get_id());
        votest::LogCapture::logMsgBase(sMsg);
    }
    vector<std::thread::id> m_threads;
};

struct TRun {
    bool m_isOK = false;
    vector<string> m_log;
};

// Reads s (from memory, or from the file sFile when given) one way.
TRun readWith(CTestLoader& ldr, const string& s, const string& sFile, bool isThreaded, size_t batchLines)
{
    ldr.m_cfg.m_isThreaded = isThreaded;
    ldr.m_cfg.m_batchLines = batchLines;
    ldr.m_sPath = votest::testOutDir();
    CThreadLog log;
    TRun r;
    r.m_isOK = sFile.empty() ? ldr.readObjText(s) : ldr.loadFile(sFile);
    r.m_log = log.lines();
    for (const std::thread::id& id : log.m_threads)
        EXPECT_EQ(std::this_thread::get_id(), id) << "a log line from another thread";
    return r;
}

// The threaded reading of s with batches of 1 to maxBatch lines (and one
// batch for everything) against the one-thread reading.
void expectSameAsOneThread(const string& s, size_t maxBatch, const string& sFile = "")
{
    CTestLoader one;
    const TRun r1 = readWith(one, s, sFile, false, 1);
    vector<size_t> sizes;
    for (size_t n = 1; n <= maxBatch; n++)
        sizes.push_back(n);
    sizes.push_back(1u << 20);
    for (size_t n : sizes) {
        SCOPED_TRACE("batch of " + std::to_string(n) + " lines");
        CTestLoader two;
        const TRun r2 = readWith(two, s, sFile, true, n);
        EXPECT_EQ(r1.m_isOK, r2.m_isOK);
        EXPECT_EQ(r1.m_log, r2.m_log);
        expectSameLoad(one, two);
    }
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
    const TRun r1 = readWith(one, "", sFile, false, 1);
    const TRun r2 = readWith(two, "", sFile, true, 1000);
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
        const TRun r1 = readWith(one, "", sFile, false, 1);
        const TRun r2 = readWith(two, "", sFile, true, 1);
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
