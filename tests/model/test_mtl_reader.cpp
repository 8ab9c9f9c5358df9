// The MTL reader and the texture cache, and how the OBJ reader uses them.
#include "ModelTestLoader.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <string>

using namespace Vo3d;
using std::string;
using votest::CTestLoader;
using votest::writeTestFile;

namespace {

// Feeds MTL text or small generated OBJ files to a test loader, then inspects the loader's two
// tables: materials by name and textures by image name. A newmtl line opens an item, the property
// lines after it fill that item, and usemtl in an OBJ file looks it up for the faces being
// collected. The log is captured for the whole test, so a test can also demand silence. The
// capture is declared before the loader and therefore exists before it and outlives it.
class MtlReader : public ::testing::Test {
protected:
    // An unknown name gives a null pointer, so tests that expect an item dereference the result
    // directly and those that expect none check it with EXPECT_FALSE.
    Sp<VoModelLoader::TMtlItem> item(const string& sName) const { return m_ldr.m_mtlLib.lookup(sName); }

    votest::LogCapture m_log;
    CTestLoader m_ldr;
};

// The face line refers to texture coordinate 1 and normal 1 at all three corners, so this block
// must be in the file along with it.
const string K_tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\n";
const string K_face = "f 1/1/1 2/1/1 3/1/1\n";

} // namespace

TEST_F(MtlReader, MaterialProperties)
{
    ASSERT_TRUE(m_ldr.readMtlText("newmtl red\nKd 1 0 0\nKa 0.2 0.2 0.2\nNs 50\nd 0.5\n"));
    const Sp<VoModelLoader::TMtlItem> p = item("red");
    ASSERT_TRUE(p);
    const VoMaterial& m = *p->m_pMat;
    // A fresh material supplies the expected values for properties the text does not mention, so
    // the test does not depend on what the defaults are.
    const VoMaterial dflt;
    EXPECT_EQ("red", m.m_sName);
    EXPECT_EQ(TColor(1, 0, 0, 1), m.m_dfs);
    EXPECT_EQ(TColor(0.2f, 0.2f, 0.2f, 1), m.m_amb);
    EXPECT_EQ(dflt.m_spc, m.m_spc);
    EXPECT_EQ(dflt.m_ems, m.m_ems);
    EXPECT_EQ(50.0f, m.m_shns);
    EXPECT_EQ(0.5f, m.m_topAlpha);
    ASSERT_TRUE(p->m_pTex);
    EXPECT_EQ(0u, m_ldr.m_texLib.size()); // the default white texture, not a cached one
    EXPECT_TRUE(m_log.lines().empty());
}

TEST_F(MtlReader, PropertyLineForms)
{
    struct TCase {
        string line;
        TColor dfs;
        float shns;
        float alpha;
    };
    const VoMaterial d;
    // Each row names the full expected state, with d's fields standing for "unchanged". In the
    // 1e39 row the overflowing number is stored as FLT_MAX, the fourth number 9 becomes alpha, and
    // the fifth is ignored.
    const TCase cases[] = {
        {"Kd 1 0", d.m_dfs, d.m_shns, d.m_topAlpha},                  // too few tokens: ignored
        {"Kd 1 0 0 0.5", TColor(1, 0, 0, 0.5f), d.m_shns, d.m_topAlpha}, // four numbers set alpha
        {"Kd 1,0 0 1", TColor(1, 0, 0, 1), d.m_shns, d.m_topAlpha},  // commas split numbers
        {"Kd ,, 1 1", d.m_dfs, d.m_shns, d.m_topAlpha},              // two numbers only
        {"Kd 1 x 0", TColor(1, 0, 0, 1), d.m_shns, d.m_topAlpha},    // all three read, x gives 0
        {"Kd 1e39 0 0 9 9", TColor(FLT_MAX, 0, 0, 9), d.m_shns, d.m_topAlpha},
        {"Ns 7 8", d.m_dfs, 7, d.m_topAlpha},
        {"Ns 7,8", d.m_dfs, 7, d.m_topAlpha},
        {"Ns x", d.m_dfs, 0, d.m_topAlpha},
        {"Ns \v 5", d.m_dfs, 0, d.m_topAlpha}, // the stream stops at the comma after "\v"
        {"Ns", d.m_dfs, d.m_shns, d.m_topAlpha},
        {"d 0.25\r", d.m_dfs, d.m_shns, 0.25f},
        {"d", d.m_dfs, d.m_shns, d.m_topAlpha},
        {"D 0.25", d.m_dfs, d.m_shns, d.m_topAlpha}, // keywords are case-sensitive
        {"kd 1 0 0", d.m_dfs, d.m_shns, d.m_topAlpha},
    };
    for (const TCase& c : cases) {
        // A new loader for each row keeps one row's material from hiding a failure in the next.
        CTestLoader ldr;
        EXPECT_TRUE(ldr.readMtlText("newmtl m\n" + c.line + "\n"));
        const VoMaterial& m = *ldr.m_mtlLib.lookup("m")->m_pMat;
        EXPECT_EQ(c.dfs, m.m_dfs) << c.line;
        EXPECT_EQ(c.shns, m.m_shns) << c.line;
        EXPECT_EQ(c.alpha, m.m_topAlpha) << c.line;
    }
    // Malformed property lines are dropped without a message, unlike a map_Kd line with no file
    // name.
    EXPECT_TRUE(m_log.lines().empty());
}

TEST_F(MtlReader, AllColourKeywords)
{
    // Values above 1 are stored unclamped. Three numbers leave alpha at 1, while the fourth number
    // of Ke sets it to 0.5.
    ASSERT_TRUE(m_ldr.readMtlText("newmtl m\nKa 1 2 3\nKd 4 5 6\nKs 7 8 9\nKe 0.5 0.5 0.5 0.5\n"));
    const VoMaterial& m = *item("m")->m_pMat;
    EXPECT_EQ(TColor(1, 2, 3, 1), m.m_amb);
    EXPECT_EQ(TColor(4, 5, 6, 1), m.m_dfs);
    EXPECT_EQ(TColor(7, 8, 9, 1), m.m_spc);
    EXPECT_EQ(TColor(0.5f), m.m_ems);
}

TEST_F(MtlReader, TableRules)
{
    // Lines before the first "newmtl" reach no item; a nameless "newmtl" is
    // not stored; a name defined again replaces the item.
    ASSERT_TRUE(m_ldr.readMtlText("Kd 1 1 0\nmap_Kd early.png\nnewmtl\nKd 0 1 0\nnewmtl a\nKd 1 0 0\n"
                                  "newmtl a\nKd 0 0 1\nnewmtl b\n"));
    EXPECT_EQ(2u, m_ldr.m_mtlLib.size());
    EXPECT_EQ(TColor(0, 0, 1, 1), item("a")->m_pMat->m_dfs);
    // b has no property lines, so it must show the defaults and not the colour last given to a.
    EXPECT_EQ(VoMaterial().m_dfs, item("b")->m_pMat->m_dfs);
    EXPECT_FALSE(item(""));
    EXPECT_TRUE(m_ldr.m_texLib.lookup("early.png")); // cached all the same
}

TEST_F(MtlReader, TextureCacheKeyedByNameAsWritten)
{
    // The folder does not exist, so no image can be decoded. The entries are cached regardless,
    // which lets the test check the keys without image files.
    m_ldr.m_sPath = "/no/such/folder/";
    ASSERT_TRUE(m_ldr.readMtlText("newmtl a\nmap_Kd tex/wood.png\nnewmtl b\nmap_Kd tex/wood.png extra\n"
                                  "newmtl c\nmap_Kd ./tex/wood.png\n"));
    const Sp<TTexRead> pTex = m_ldr.m_texLib.lookup("tex/wood.png");
    ASSERT_TRUE(pTex);
    EXPECT_EQ(pTex, item("a")->m_pTex);
    EXPECT_EQ(pTex, item("b")->m_pTex);
    EXPECT_NE(pTex, item("c")->m_pTex); // another name, another entry
    EXPECT_EQ(2u, m_ldr.m_texLib.size());
    // Asking the cache directly returns the existing entry and does not make a third one.
    EXPECT_EQ(pTex, m_ldr.checkLoadTex("tex/wood.png"));
}

TEST_F(MtlReader, MapWithoutFileName)
{
    ASSERT_TRUE(m_ldr.readMtlText("newmtl a\nmap_Kd one.png\n\nmap_Kd\n"));
    // The reader's one line; the others are the image reader's (one.png is
    // decoded while the MTL text is read, and does not exist).
    ASSERT_EQ(1u, m_log.count("[Ln ")) << m_log.text();
    EXPECT_EQ(1u, m_log.count("ctl:ERROR:[Ln 4]Insufficient para num, got 1, expect 2\n"));
    // The failed line leaves the texture set by the earlier map_Kd in place.
    EXPECT_EQ(m_ldr.m_texLib.lookup("one.png"), item("a")->m_pTex);
}

TEST_F(MtlReader, MissingFile)
{
    EXPECT_FALSE(m_ldr.loadFileMtl("/no/such/file.mtl"));
    ASSERT_EQ(1u, m_log.lines().size());
    EXPECT_EQ("ctl:ERROR:Fail to open file [/no/such/file.mtl]\n", m_log.lines()[0]);
    EXPECT_EQ(0u, m_ldr.m_mtlLib.size());
}

//--------------------------------------------------------------------------
// Materials in OBJ files
//--------------------------------------------------------------------------
TEST_F(MtlReader, MaterialCurrentAtTheCut)
{
    writeTestFile("model_mtl_cut.mtl", "newmtl red\nKd 1 0 0\nnewmtl blue\nKd 0 0 1\n");
    // Object A changes material between its faces but is not split: all four faces stay in one
    // cut, which takes blue, the item current when the object ends.
    const string sObj = writeTestFile("model_mtl_cut.obj", "mtllib model_mtl_cut.mtl\n" + K_tri + "o A\nusemtl red\n" +
                                                               K_face + K_face + "usemtl blue\n" + K_face + K_face +
                                                               "o B\nusemtl none\n" + K_face);
    ASSERT_TRUE(m_ldr.loadFile(sObj));
    ASSERT_EQ(2u, m_ldr.getModels().size());
    const TPartRead& a = m_ldr.getModels()[0];
    EXPECT_EQ(4u, m_ldr.m_cuts[0].m_faces.size());
    EXPECT_EQ(item("blue")->m_pMat, a.getMaterial());
    EXPECT_EQ(item("blue")->m_pTex, a.getTexture());
    // An unknown name keeps the current item.
    EXPECT_EQ(item("blue")->m_pMat, m_ldr.getModels()[1].getMaterial());
    // Naming an unknown material is not reported either.
    EXPECT_TRUE(m_log.lines().empty());
}

TEST_F(MtlReader, SeveralLibrariesAndRedefinition)
{
    writeTestFile("model_mtl_lib1.mtl", "newmtl m\nKd 1 0 0\nnewmtl keep\nKd 0 1 0\n");
    writeTestFile("model_mtl_lib2.mtl", "newmtl m\nKd 0 0 1\n");
    // B has no usemtl of its own and keeps the item looked up before the second library replaced
    // m. C looks m up again and gets the new blue one. D still finds keep, so reading a second
    // library adds to the table and does not clear it.
    const string sObj = writeTestFile("model_mtl_libs.obj", "mtllib model_mtl_lib1.mtl\n" + K_tri +
                                                                "o A\nusemtl m\n" + K_face +
                                                                "mtllib model_mtl_lib2.mtl\no B\n" + K_face +
                                                                "o C\nusemtl m\n" + K_face + "o D\nusemtl keep\n" +
                                                                K_face);
    ASSERT_TRUE(m_ldr.loadFile(sObj));
    ASSERT_EQ(4u, m_ldr.getModels().size());
    EXPECT_EQ(TColor(1, 0, 0, 1), m_ldr.getModels()[0].getMaterial()->m_dfs);
    EXPECT_EQ(TColor(1, 0, 0, 1), m_ldr.getModels()[1].getMaterial()->m_dfs); // made before: keeps it
    EXPECT_EQ(TColor(0, 0, 1, 1), m_ldr.getModels()[2].getMaterial()->m_dfs);
    EXPECT_EQ(TColor(0, 1, 0, 1), m_ldr.getModels()[3].getMaterial()->m_dfs);
}

TEST_F(MtlReader, MissingLibraryStillLoads)
{
    const string sObj = writeTestFile("model_mtl_missing.obj", "mtllib model_no_such.mtl\nusemtl red\n" + K_tri + K_face);
    ASSERT_TRUE(m_ldr.loadFile(sObj));
    // One line only: the missing library is reported, but the usemtl that consequently finds
    // nothing is not.
    ASSERT_EQ(1u, m_log.lines().size());
    EXPECT_EQ("ctl:ERROR:Fail to open file [" + votest::testOutDir() + "model_no_such.mtl]\n", m_log.lines()[0]);
    ASSERT_EQ(1u, m_ldr.getModels().size());
    // With no item ever found, the model still has a material: the default one, with an empty
    // name.
    const VoMaterial& m = *m_ldr.getModels()[0].getMaterial();
    EXPECT_EQ(VoMaterial().m_dfs, m.m_dfs);
    EXPECT_EQ("", m.m_sName);
}
