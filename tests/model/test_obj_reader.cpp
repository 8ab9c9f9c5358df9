// The OBJ reader: what it stores, where it cuts, the messages with their
// line numbers, and inputs that must not upset it.
#include "ModelTestLoader.h"

#include "LogCapture.h"
#include "Vo3d/read/VoModelLoaderText.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>

using namespace Vo3d;
using std::string;
using votest::CTestLoader;

namespace {

typedef TMeshData::TFaceIdx::TVertIdx TCorner;

::testing::AssertionResult cornerIs(const std::vector<TMeshData::TFaceIdx>& faces, size_t face, int k, size_t vi,
                                    size_t ti, size_t ni)
{
    const TCorner& c = faces.at(face).m_verts[k];
    if (c.m_vi == vi && c.m_ti == ti && c.m_ni == ni)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "face " << face << " corner " << k << " is (" << c.m_vi << ", "
                                         << c.m_ti << ", " << c.m_ni << ")";
}
::testing::AssertionResult cornerIs(const TMeshData& m, size_t face, int k, size_t vi, size_t ti, size_t ni)
{
    return cornerIs(m.m_faces.getAry(), face, k, vi, ti, ni);
}

class ObjReader : public ::testing::Test {
protected:
    bool read(const string& s) { return m_ldr.readObjText(s); }
    // The error lines, without the "ctl:ERROR:" prefix and the line end.
    std::vector<string> errors() const
    {
        std::vector<string> v;
        for (const string& l : m_log.lines()) {
            const string pre = "ctl:ERROR:";
            if (l.compare(0, pre.size(), pre) == 0)
                v.push_back(l.substr(pre.size(), l.size() - pre.size() - 1));
        }
        return v;
    }

    votest::LogCapture m_log;
    CTestLoader m_ldr;
};

const string K_tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 1\n";

} // namespace

TEST_F(ObjReader, OneTriangleWithoutObjectLine)
{
    ASSERT_TRUE(read("v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//1\n"));
    ASSERT_EQ(1u, m_ldr.getModels().size());
    ASSERT_EQ(1u, m_ldr.m_cuts.size());
    const TMeshData& m = m_ldr.m_cuts[0];
    EXPECT_EQ("", m.m_sName);
    EXPECT_EQ(3u, m.m_verts.size());
    ASSERT_EQ(1u, m.m_normals.size());
    EXPECT_EQ(TVec3(0, 0, 1), m.m_normals.getAry()[0]);
    // "v//n" reads texture index 1: the sub-mesh holds one zero coordinate for it.
    ASSERT_EQ(1u, m.m_texCords.size());
    EXPECT_EQ(TVec2(0, 0), m.m_texCords.getAry()[0]);
    ASSERT_EQ(1u, m.m_faces.size());
    EXPECT_TRUE(cornerIs(m, 0, 0, 0, 0, 0));
    EXPECT_TRUE(cornerIs(m, 0, 1, 1, 0, 0));
    EXPECT_TRUE(cornerIs(m, 0, 2, 2, 0, 0));
    EXPECT_EQ(TVec3(1, 0, 0), m.m_verts.getAry()[1]);
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(1u, m_ldr.getInfo().m_N_face);
}

TEST_F(ObjReader, ValuesAsStored)
{
    ASSERT_TRUE(read("v 1 2.5 -3\nv 4 5 6 7\nvt 0.25 0.75\nvt 0.5 0.5 0.9\nvn 0 2 0\n"));
    const TMeshData& w = m_ldr.m_meshData;
    ASSERT_EQ(2u, w.m_verts.size());
    EXPECT_EQ(TVec3(1, 2.5f, -3), w.m_verts.getAry()[0]);
    EXPECT_EQ(TVec3(4, 5, 6), w.m_verts.getAry()[1]); // the fourth number is ignored
    ASSERT_EQ(2u, w.m_texCords.size());
    EXPECT_EQ(TVec2(0.25f, 0.25f), w.m_texCords.getAry()[0]); // t becomes 1 - t
    EXPECT_EQ(TVec2(0.5f, 0.5f), w.m_texCords.getAry()[1]);
    ASSERT_EQ(1u, w.m_normals.size());
    EXPECT_EQ(TVec3(0, 2, 0), w.m_normals.getAry()[0]); // not normalised
    EXPECT_EQ(0u, m_ldr.getModels().size()); // no face, no model
}

TEST_F(ObjReader, ObjectsCutAtObjectLines)
{
    ASSERT_TRUE(read(K_tri + "v 5 5 5\no A\nf 1/1/1 2/2/1 3/3/1\nf 2/2/1 3/3/1 1/1/1\no B\nf 4/1/1 2/2/1 3/3/1\n"));
    ASSERT_EQ(2u, m_ldr.m_cuts.size());
    const TMeshData& a = m_ldr.m_cuts[0];
    const TMeshData& b = m_ldr.m_cuts[1];
    EXPECT_EQ("A", a.m_sName);
    EXPECT_EQ("B", b.m_sName);
    EXPECT_EQ(2u, a.m_faces.size());
    EXPECT_EQ(3u, a.m_verts.size());
    EXPECT_TRUE(cornerIs(a, 1, 0, 1, 1, 0)); // renumbered in order of first use
    ASSERT_EQ(1u, b.m_faces.size());
    ASSERT_EQ(3u, b.m_verts.size());
    EXPECT_EQ(TVec3(5, 5, 5), b.m_verts.getAry()[0]);
    EXPECT_TRUE(cornerIs(b, 0, 0, 0, 0, 0));
    EXPECT_EQ(3u, m_ldr.getInfo().m_N_face);
}

TEST_F(ObjReader, ObjectLinesWithoutFaces)
{
    // Before the first face: no model. Later, a cut without faces makes a
    // model with an empty mesh. "o" without a name keeps the last name.
    ASSERT_TRUE(read(K_tri + "o First\no A\nf 1/1/1 2/2/1 3/3/1\no B\no\nf 1/1/1 2/2/1 3/3/1\n"));
    ASSERT_EQ(3u, m_ldr.m_cuts.size());
    EXPECT_EQ("A", m_ldr.m_cuts[0].m_sName);
    EXPECT_EQ(1u, m_ldr.m_cuts[0].m_faces.size());
    EXPECT_EQ("B", m_ldr.m_cuts[1].m_sName);
    EXPECT_EQ(0u, m_ldr.m_cuts[1].m_faces.size());
    EXPECT_EQ(0u, m_ldr.m_cuts[1].m_verts.size());
    EXPECT_EQ("B", m_ldr.m_cuts[2].m_sName);
    EXPECT_EQ(1u, m_ldr.m_cuts[2].m_faces.size());
}

TEST_F(ObjReader, FacesBeforeFirstObjectLineFormUnnamedModel)
{
    ASSERT_TRUE(read(K_tri + "f 1/1/1 2/2/1 3/3/1\no Named\nf 1/1/1 2/2/1 3/3/1\n"));
    ASSERT_EQ(2u, m_ldr.m_cuts.size());
    EXPECT_EQ("", m_ldr.m_cuts[0].m_sName);
    EXPECT_EQ("Named", m_ldr.m_cuts[1].m_sName);
}

TEST_F(ObjReader, ErrorMessagesWithLineNumbers)
{
    struct TCase {
        string text;
        std::vector<string> errs;
    };
    const string pre = K_tri + "\n# comment\n\n"; // lines 1..10
    const TCase cases[] = {
        {pre + "v 1 2\n", {"[Ln 11]Insufficient para num, got 3, expect 4"}},
        {pre + "vn 1\n", {"[Ln 11]Insufficient para num, got 2, expect 4"}},
        {pre + "vt 1\n", {"[Ln 11]Insufficient para num, got 2, expect 3"}},
        {pre + "f 1/1/1 2/2/2\n", {"[Ln 11]Insufficient para num, got 3, expect 4"}},
        {pre + "f 1 2 3\n", {"[Ln 11]Insufficient para num, got 1, expect 3", "Face index incorrect (v/t/n or v//n)"}},
        {pre + "f 1/1 2/2 3/3\n",
         {"[Ln 11]Insufficient para num, got 2, expect 3", "Face index incorrect (v/t/n or v//n)"}},
        {pre + "f 1/1/1 2/2/2 3/3\n",
         {"[Ln 11]Insufficient para num, got 2, expect 3", "Face index incorrect (v/t/n or v//n)"}},
        {pre + "f 1/1/1 2/2/2 3/3/3 4/4/4\n", {"[Ln 11]:Too many vert num for a face.(Triangle:3, Quad:4...)"}},
        {pre + "f 1/1/1 2/2/2 3/3/3 x y z\n", {"[Ln 11]:Too many vert num for a face.(Triangle:3, Quad:4...)"}},
        {pre + "mtllib\n", {"[Ln 11]Insufficient para num, got 1, expect 2"}},
        {pre + "usemtl \t\r\n", {"[Ln 11]Insufficient para num, got 1, expect 2"}},
        {"v 1 2\r\nv 1 2 3\r\n", {"[Ln 1]Insufficient para num, got 3, expect 4"}},
    };
    for (const TCase& c : cases) {
        CTestLoader ldr;
        m_log.clear();
        EXPECT_FALSE(ldr.readObjText(c.text)) << c.text;
        EXPECT_EQ(c.errs, errors()) << c.text;
    }
}

TEST_F(ObjReader, StopKeepsEarlierModelsOnly)
{
    // The stop drops the faces since the last cut and reads nothing after it.
    ASSERT_FALSE(read(K_tri + "o A\nf 1/1/1 2/2/2 3/3/3\no B\nf 1/1/1 2/2/2 3/3/3\nf 1 2 3\nv 9 9\no C\nf 1/1/1 2/2/2 3/3/3\n"));
    ASSERT_EQ(1u, m_ldr.m_cuts.size());
    EXPECT_EQ("A", m_ldr.m_cuts[0].m_sName);
    EXPECT_EQ(2u, m_ldr.allFaces().size());
    EXPECT_EQ(1u, m_ldr.m_meshData.m_faces.size()); // B's face, never cut
    EXPECT_EQ(2u, errors().size());
}

TEST_F(ObjReader, BadNumbersClearResultAndReadingGoesOn)
{
    // "v 1 x 3": x fails (stores 0) and ends that vector; z keeps 0.
    // "vt a 0.5": stores 0, t keeps 0 and becomes 1. Out of range: +-max.
    ASSERT_FALSE(read("v 1 x 3\nvt a 0.5\nvn 1e39 -1e39 1\nv 1 2\nv 7 8 9\n"));
    const TMeshData& w = m_ldr.m_meshData;
    ASSERT_EQ(1u, w.m_verts.size()); // the "v 1 2" line stopped the reading
    EXPECT_EQ(TVec3(1, 0, 0), w.m_verts.getAry()[0]);
    EXPECT_EQ(TVec2(0, 1), w.m_texCords.getAry()[0]);
    EXPECT_EQ(TVec3(FLT_MAX, 0, 0), w.m_normals.getAry()[0]);

    CTestLoader ldr;
    m_log.clear();
    EXPECT_FALSE(ldr.readObjText("v 1 x 3\nv 4 5 6\n" + string("vn 0 0 1\nvt 0 0\nf 1/1/1 2/1/1 1/1/1\n")));
    EXPECT_TRUE(errors().empty()); // no message for a bad number
    EXPECT_EQ(2u, ldr.m_meshData.m_verts.size());
    EXPECT_EQ(1u, ldr.getModels().size());
}

TEST_F(ObjReader, NumberForms)
{
    // Commas split numbers inside a token; a leading '+', ".5", "5." and
    // exponents read; hexadecimal reads its leading 0.
    ASSERT_TRUE(read("v 1,2 3 4\nv +1 .5 5.\nv 1e2 -2.5E-1 0x1p3\n"));
    const auto& v = m_ldr.m_meshData.m_verts.getAry();
    EXPECT_EQ(TVec3(1, 2, 3), v[0]);
    EXPECT_EQ(TVec3(1, 0.5f, 5), v[1]);
    EXPECT_EQ(TVec3(100, -0.25f, 0), v[2]);
    // Too few numbers once commas are counted: false, the vector stays zero.
    CTestLoader ldr;
    EXPECT_FALSE(ldr.readObjText("v ,,, 1 2\n"));
    EXPECT_EQ(TVec3(0, 0, 0), ldr.m_meshData.m_verts.getAry()[0]);
}

TEST_F(ObjReader, LineEndingsAndOddBytes)
{
    const string nul(1, '\0');
    struct TCase {
        string text;
        size_t nVerts;
        size_t nFaces;
    };
    const TCase cases[] = {
        {"v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf 1/1/1 2/2/2 3/3/3\r\n", 3, 1},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/1/1 2/2/2 3/3/3", 3, 1}, // no final line end
        {"\tv 0 0 0\n  v\t1 0 0   \nv 0 1 0\n f 1/1/1 2/2/2 3/3/3\n", 3, 1},
        {"v 0 0 0\nv" + nul + " 1 0 0\nv 0 1 0\nf 1/1/1 2/2/2 3/3/3\n", 2, 1},
        {"v 0 0 0\nv 1 0 0" + nul + "garbage\nv 0 1 0\nf 1/1/1 2/2/2 3/3/3\n", 3, 1},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/1/1 2/2/2 3/3/3" + nul + "\n", 3, 1},
        {"V 1 2 3\nF 1/1/1 2/2/2 3/3/3\nvv 1 2 3\nff\ng grp\ns 1\nl 1 2\n# v 1 2\n #v\n", 0, 0},
    };
    for (const TCase& c : cases) {
        CTestLoader ldr;
        EXPECT_TRUE(ldr.readObjText(c.text));
        EXPECT_EQ(c.nVerts, ldr.m_meshData.m_verts.size());
        EXPECT_EQ(c.nFaces, ldr.allFaces().size());
    }
    EXPECT_TRUE(errors().empty());
}

TEST_F(ObjReader, CornerForms)
{
    ASSERT_TRUE(read(K_tri + "f 1/2/3 2//1 3/1/1\nf 1//2//3 //2/1 3/1/1/9\nf 0/0/0 -1/-2/-3 99/x/18446744073709551616\n"));
    const std::vector<TMeshData::TFaceIdx> w = m_ldr.allFaces();
    ASSERT_EQ(3u, w.size());
    EXPECT_TRUE(cornerIs(w, 0, 0, 0, 1, 2));
    EXPECT_TRUE(cornerIs(w, 0, 1, 1, 0, 0)); // "v//n": texture index 0
    // Only the first "//" is read as "/1/"; empty parts do not count; parts
    // after the third are ignored.
    EXPECT_TRUE(cornerIs(w, 1, 0, 0, 0, 1));
    EXPECT_TRUE(cornerIs(w, 1, 1, 0, 1, 0));
    EXPECT_TRUE(cornerIs(w, 1, 2, 2, 0, 0));
    // 0 and non-numbers: SIZE_MAX; "-1" reads SIZE_MAX (negated): SIZE_MAX - 1;
    // an overflowing index reads SIZE_MAX: SIZE_MAX - 1.
    EXPECT_TRUE(cornerIs(w, 2, 0, SIZE_MAX, SIZE_MAX, SIZE_MAX));
    EXPECT_TRUE(cornerIs(w, 2, 1, SIZE_MAX - 1, SIZE_MAX - 2, SIZE_MAX - 3));
    EXPECT_TRUE(cornerIs(w, 2, 2, 98, SIZE_MAX, SIZE_MAX - 1));
}

TEST_F(ObjReader, IndicesReferringToNothingGiveZeroVectors)
{
    ASSERT_TRUE(read("v 1 1 1\nvn 0 0 1\nf 0/0/0 -1/-1/-1 1/5/1\nf 99999999999999999999/x/1 1/1/1 1//1\n"));
    ASSERT_EQ(1u, m_ldr.m_cuts.size());
    const TMeshData& m = m_ldr.m_cuts[0];
    ASSERT_EQ(2u, m.m_faces.size());
    // Every distinct source index gets its own element; missing ones are
    // zero. Positions used: SIZE_MAX, SIZE_MAX - 1, 0.
    EXPECT_EQ((std::vector<TVec3>{TVec3(0), TVec3(0), TVec3(1)}), m.m_verts.getAry());
    EXPECT_EQ(std::vector<TVec2>(4, TVec2(0)), m.m_texCords.getAry());
    EXPECT_EQ((std::vector<TVec3>{TVec3(0), TVec3(0), TVec3(0, 0, 1)}), m.m_normals.getAry());
    for (const auto& f : m.m_faces.getAry()) {
        for (int k = 0; k < 3; k++) {
            EXPECT_LT(f.m_verts[k].m_vi, m.m_verts.size());
            EXPECT_LT(f.m_verts[k].m_ti, m.m_texCords.size());
            EXPECT_LT(f.m_verts[k].m_ni, m.m_normals.size());
        }
    }
}

TEST_F(ObjReader, NoTextureCoordinatesGiveOneZeroCoordinate)
{
    ASSERT_TRUE(read("v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//1\nf 3//1 2//1 1//1\n"));
    ASSERT_EQ(1u, m_ldr.m_cuts[0].m_texCords.size());
    EXPECT_EQ(TVec2(0, 0), m_ldr.m_cuts[0].m_texCords.getAry()[0]);
}

TEST_F(ObjReader, UnknownMaterialKeepsCurrentSilently)
{
    ASSERT_TRUE(read(K_tri + "usemtl nothing\nf 1/1/1 2/2/1 3/3/1\n"));
    ASSERT_EQ(1u, m_ldr.getModels().size());
    EXPECT_TRUE(m_ldr.getModels()[0].getMaterial() != nullptr);
    EXPECT_TRUE(m_log.lines().empty());
}

TEST_F(ObjReader, EmptyAndBlankTexts)
{
    for (const string& s : std::vector<string>{"", "\n", "\n\n\r\n", "# only\n", " \t \r", string(2, '\0')}) {
        CTestLoader ldr;
        EXPECT_TRUE(ldr.readObjText(s));
        EXPECT_EQ(0u, ldr.getModels().size());
    }
    EXPECT_TRUE(m_log.lines().empty());
}

//--------------------------------------------------------------------------
// VoModel::loadFile
//--------------------------------------------------------------------------
TEST(ModelLoadFile, ChildrenAndName)
{
    votest::LogCapture log;
    const string sFile =
        votest::writeTestFile("model_load_two.obj", K_tri + "o A\nf 1/1/1 2/2/1 3/3/1\no B\nf 3/3/1 2/2/1 1/1/1\n");
    VoModel m;
    ASSERT_TRUE(m.loadFile(sFile));
    EXPECT_EQ("model_load_two.obj", m.getName());
    EXPECT_EQ(2u, m.getChildModels().size());
    // A second file adds its children after those already there.
    ASSERT_TRUE(m.loadFile(sFile));
    EXPECT_EQ(4u, m.getChildModels().size());
    const VoModel byCtor(sFile);
    EXPECT_EQ(2u, byCtor.getChildModels().size());
    EXPECT_EQ("model_load_two.obj", byCtor.getName());
    EXPECT_TRUE(log.lines().empty());
}

TEST(ModelLoadFile, StoppedReadingKeepsEarlierModels)
{
    votest::LogCapture log;
    const string sFile = votest::writeTestFile(
        "model_load_stop.obj", K_tri + "o A\nf 1/1/1 2/2/1 3/3/1\no B\nf 3/3/1 2/2/1 1/1/1\nf 1/1/1 2/2/1\n");
    VoModel m;
    EXPECT_FALSE(m.loadFile(sFile));
    EXPECT_EQ(1u, m.getChildModels().size());
    EXPECT_EQ("model_load_stop.obj", m.getName());
    EXPECT_TRUE(log.has("[Ln 12]Insufficient para num, got 3, expect 4"));
}

TEST(ModelLoadFile, FilesThatCannotBeRead)
{
    // A missing file, a folder and a device all count as files that cannot
    // be opened.
    for (const string& s : {string("/no/such/dir/model.obj"), votest::testOutDir(), string("/dev/null")}) {
        votest::LogCapture log;
        VoModel m;
        EXPECT_FALSE(m.loadFile(s)) << s;
        EXPECT_EQ(0u, m.getChildModels().size());
        EXPECT_EQ(ctl::sFileNoPath(s), m.getName());
        ASSERT_EQ(1u, log.lines().size());
        EXPECT_EQ("ctl:ERROR:Fail to open file [" + s + "]\n", log.lines()[0]);
    }
}

TEST(ObjReaderFile, FileOverFourGiBOpensWithItsSizeCapped)
{
    // A sparse 5 GiB file (it takes no disk blocks): on 32-bit targets too it
    // opens, and its size hint is the true size capped at what size_t holds.
    static_assert(sizeof(off_t) == 8, "64-bit file offsets");
    const string sFile = votest::testOutDir() + "sparse_5g.obj";
    const int fd = ::open(sFile.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    const unsigned long long n = 5ull << 30;
    const bool isSized = ::ftruncate(fd, (off_t)n) == 0;
    ::close(fd);
    ASSERT_TRUE(isSized) << "this file system has no sparse files";
    ctl::CFileIn file;
    ASSERT_TRUE(file.open(sFile));
    EXPECT_EQ(n > SIZE_MAX ? SIZE_MAX : (size_t)n, file.size());
    char c = 'x';
    EXPECT_EQ(1u, file.read(&c, 1));
    EXPECT_EQ('\0', c);
    ::unlink(sFile.c_str());
}

TEST(ObjReaderFile, FileReadInBlocksAsTextInMemory)
{
    // Lines across block borders, a line longer than a block, CRLF, and no
    // final line end: the file gives what the same text in memory gives.
    string s = K_tri + "# " + string(700 * 1024, 'x') + "\n";
    for (int i = 0; i < 30000; i++)
        s += "v " + std::to_string(i) + ".5 -" + std::to_string(i % 97) + " 1e-3\r\nf " + std::to_string(i + 1) +
             "/1/1 2/2/1 3/3/1\n";
    s += "v 1 2" + string(400 * 1024, ' ') + "3\no Last\nf 1/1/1 2/2/1 3/3/1";
    const string sFile = votest::writeTestFile("model_blocks.obj", s);
    votest::LogCapture log;
    CTestLoader fromFile, fromMem;
    ASSERT_TRUE(fromFile.loadFile(sFile));
    ASSERT_TRUE(fromMem.readObjText(s));
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(fromMem.m_meshData.m_verts.getAry(), fromFile.m_meshData.m_verts.getAry());
    EXPECT_EQ(30004u, fromFile.m_meshData.m_verts.size());
    EXPECT_EQ(TVec3(1, 2, 3), fromFile.m_meshData.m_verts.getAry().back());
    ASSERT_EQ(2u, fromFile.m_cuts.size());
    EXPECT_EQ(30000u, fromFile.m_cuts[0].m_faces.size());
    EXPECT_EQ("Last", fromFile.m_cuts[1].m_sName);
    EXPECT_EQ(fromMem.m_cuts[0].m_verts.getAry(), fromFile.m_cuts[0].m_verts.getAry());
}

TEST(ObjReaderFile, LineNumbersAcrossBlocks)
{
    string s;
    for (int i = 0; i < 50000; i++)
        s += i % 3 ? "v 1 2 3\n" : "\n";
    s += "v 1 2\n";
    const string sFile = votest::writeTestFile("model_blocks_err.obj", s);
    votest::LogCapture log;
    CTestLoader ldr;
    EXPECT_FALSE(ldr.loadFile(sFile));
    EXPECT_EQ(std::vector<string>{"ctl:ERROR:[Ln 50001]Insufficient para num, got 3, expect 4\n"}, log.lines());
}

TEST(ObjReaderFile, ReadErrorStopsTheReading)
{
    // /proc/self/mem is a regular file whose first read fails (EIO).
    votest::LogCapture log;
    CTestLoader ldr;
    EXPECT_FALSE(ldr.loadFile("/proc/self/mem"));
    EXPECT_EQ(std::vector<string>{"ctl:ERROR:Fail to read file [/proc/self/mem]\n"}, log.lines());
    EXPECT_EQ(0u, ldr.getModels().size());
    log.clear();
    EXPECT_FALSE(ldr.loadFileMtl("/proc/self/mem"));
    EXPECT_EQ(std::vector<string>{"ctl:ERROR:Fail to read file [/proc/self/mem]\n"}, log.lines());
}
