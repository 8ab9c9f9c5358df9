// vo-render as a user runs it: exit codes and messages for bad input, and
// pictures that really show something for good input.
#include <ctl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <sys/wait.h>

using namespace ctl;

namespace {

// The variable's value is joined as it is, so it has to end in a slash; unset, the folder is
// ./vo-render/. Every call runs mkdir -p, which succeeds when the folder is already there, so
// tests can call this in any order.
std::string outDir()
{
    const char* p = std::getenv("VOENG_TEST_OUT");
    std::string s = p ? p : "./";
    s += "vo-render/";
    std::system(("mkdir -p '" + s + "'").c_str());
    return s;
}

struct RunResult {
    // Stays -1 when the tool could not be started or did not exit by itself, which no expected
    // code matches.
    int code = -1;
    std::string sOut; // standard output and standard error together
};

// sArgs goes through the shell unchanged, so callers put single quotes around paths. Standard
// error is merged in, which lets one search find a message on either stream.
RunResult runTool(const std::string& sArgs)
{
    RunResult r;
    // VORENDER_EMULATOR runs the tool of a cross build (empty for a native one).
    std::string sCmd = std::string(VORENDER_EMULATOR) + " '" + VORENDER_EXE + "' " + sArgs + " 2>&1";
    FILE* p = popen(sCmd.c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    size_t n;
    // Reads to the end of the output before pclose(): a tool with much to say would otherwise
    // block on a full pipe or be stopped by writing to a closed one.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.sOut.append(buf, n);
    int status = pclose(p);
    // pclose() gives a wait status, not the exit code itself. A normal exit with 3 becomes 3; an
    // end by a signal becomes -1.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Number of distinct colours in a picture (capped), and whether it loaded.
size_t distinctColours(const std::string& sFile, TSize& size)
{
    VoImg img;
    // A picture that does not load counts as 0 colours and leaves size untouched, so every "more
    // than" check on the result fails.
    if (!img.loadFile(sFile))
        return 0;
    size = img.size();
    std::set<uint32_t> colours;
    const BinBuf& buf = img.getBuf();
    // Stops at 1000 colours, since the tests only ask for far lower minimums. Alpha is left out of
    // the key, so pixels that differ only in alpha count as one colour.
    for (size_t i = 0; i + 3 < buf.size() && colours.size() < 1000; i += 4)
        colours.insert((uint32_t)buf[i] | (uint32_t)buf[i + 1] << 8 | (uint32_t)buf[i + 2] << 16);
    return colours.size();
}

std::string writeFile(const std::string& sName, const std::string& sText)
{
    std::string sPath = outDir() + sName;
    // A failed write is reported but does not end the test; the path is returned either way.
    EXPECT_TRUE(s2file(sPath, sText));
    return sPath;
}

std::string sampleGltf()
{
    const char* pRes = std::getenv("VOENG_RES_DIR");
    return std::string(pRes ? pRes : "") + "samples/gltf/scene.glb";
}

// The base is wide at y = -1 and the apex is a point at y = 1, which lets a test tell from row
// widths which way up the picture is.
const char* K_triangle = "o Tri\nv -1 -1 0\nv 1 -1 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//1\n";
const char* K_quad = "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\no Quad\nf 1 2 3 4\n";

} // namespace

TEST(VoRender, RefusesBadInputWithMessageAndExitCode)
{
    // The third line has "v" and two numbers, so the message speaks of 3 parameters where 4 are
    // expected.
    const std::string sBadObj = writeFile("bad.obj", "o A\nv 1 2 3\nv 1 2\n");
    const std::string sTri = writeFile("tri.obj", K_triangle);
    const std::string sQuad = writeFile("quad.obj", K_quad);
    // Valid vertices with a line element but no face: the file reads without error, even with
    // --strict, and is refused only because there is nothing to draw.
    const std::string sNoTri = writeFile("lines.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nl 1 2 3\n");
    // sMsg needs to be only a part of the output. The codes tell the kinds of failure apart: 1 for
    // options, 2 for an unreadable model, 3 for a parse error, 4 for the output file, 6 for no
    // triangles, 7 for an unknown animation.
    struct Case {
        std::string sArgs;
        int code;
        std::string sMsg;
    } cases[] = {
        {"--bogus", 1, "unknown option '--bogus'"},
        {"--size 12", 1, "bad value '12' for --size"},
        {"--frames 0", 1, "bad value '0' for --frames"},
        {"'" + sTri + "' --out picture.jpg", 1, "bad value 'picture.jpg' for --out"},
        {"'" + outDir() + "missing.obj'", 2, "cannot read model"},
        {"'" + sBadObj + "'", 3, "[Ln 3]Insufficient para num, got 3, expect 4"},
        {"'" + sTri + "' --out /nonexistent-folder/x.png", 4, "cannot write output '/nonexistent-folder/x.png'"},
        {"'" + sQuad + "' --strict", 3, "[Ln 6]:Too many vert num for a face.(Triangle:3, Quad:4...)"},
        {"'" + sNoTri + "'", 6, "model '" + sNoTri + "' has nothing to draw (no triangles)"},
        {"'" + sNoTri + "' --strict", 6, "has nothing to draw (no triangles)"},
        {"'" + sTri + "' --anim 0", 1, "--anim needs a glTF model"},
        {"'" + sampleGltf() + "' --anim Dance", 7, "has no animation 'Dance'"},
        {"'" + sampleGltf() + "' --anim 1", 7, "has no animation '1'"},
    };
    for (const auto& c : cases) {
        RunResult r = runTool(c.sArgs);
        EXPECT_EQ(r.code, c.code) << c.sArgs << "\n" << r.sOut;
        EXPECT_NE(r.sOut.find(c.sMsg), std::string::npos) << c.sArgs << "\n" << r.sOut;
    }
}

TEST(VoRender, RendersModelAndTurntable)
{
    const std::string sTri = writeFile("tri.obj", K_triangle);
    const std::string sOut = outDir() + "tri.png";
    // Removes the picture of an earlier run, so that the checks below cannot pass on an old file.
    std::remove(sOut.c_str());
    RunResult r = runTool("'" + sTri + "' --size 96x64 --out '" + sOut + "'");
    ASSERT_EQ(r.code, 0) << r.sOut;
    TSize size;
    // A flat silhouette on a plain background would have just two colours; more than that needs
    // some shading or smoothed edges.
    EXPECT_GT(distinctColours(sOut, size), 2u);
    EXPECT_EQ(size, TSize(96, 64));

    // The picture is the right way up: the triangle's apex (+y) is at the top.
    VoImg img;
    ASSERT_TRUE(img.loadFile(sOut));
    // The pixel near the top left corner stands for the background: the triangle narrows towards
    // the top and leaves it free. Any pixel that differs from it counts as model.
    VoImg::TPixel bk;
    img.getPx(TPos(2, 2), bk);
    auto rowHasModel = [&](int y) {
        for (int x = 0; x < 96; x++) {
            VoImg::TPixel c;
            img.getPx(TPos((float)x, (float)y), c);
            if (c.r != bk.r || c.g != bk.g || c.b != bk.b)
                return true;
        }
        return false;
    };
    int firstRow = -1, lastRow = -1;
    for (int y = 0; y < 64; y++)
        if (rowHasModel(y)) {
            if (firstRow < 0)
                firstRow = y;
            lastRow = y;
        }
    // Still -1 if no row differs from the background; the width check below would then mean
    // nothing, so the test ends here.
    ASSERT_GE(firstRow, 0);
    auto rowWidth = [&](int y) {
        int n = 0;
        for (int x = 0; x < 96; x++) {
            VoImg::TPixel c;
            img.getPx(TPos((float)x, (float)y), c);
            n += (c.r != bk.r || c.g != bk.g || c.b != bk.b);
        }
        return n;
    };
    // Compares rows one pixel inside the model, as the outermost ones may be barely covered. In an
    // upside-down picture the wide base would come first and the comparison would fail.
    EXPECT_LT(rowWidth(firstRow + 1), rowWidth(lastRow - 1)) << "apex should be at the top";

    const std::string sTurn = outDir() + "turn.png";
    r = runTool("'" + sTri + "' --size 64x64 --turntable 3 --out '" + sTurn + "'");
    ASSERT_EQ(r.code, 0) << r.sOut;
    bool isReadOK = false;
    // With --turntable the number goes between the name and the extension: turn.png becomes
    // turn_0001.png to turn_0003.png.
    string s1 = sFromFile(outDir() + "turn_0001.png", isReadOK);
    ASSERT_TRUE(isReadOK);
    string s2 = sFromFile(outDir() + "turn_0002.png", isReadOK);
    ASSERT_TRUE(isReadOK);
    EXPECT_NE(s1, s2) << "turntable pictures should differ";
    EXPECT_TRUE(sFromFile(outDir() + "turn_0003.png", isReadOK).size() > 0 && isReadOK);
}

TEST(VoRender, ReadsPolygonModelsInTheFullModeByDefault)
{
    const std::string sQuad = writeFile("quad.obj", K_quad);
    const std::string sOut = outDir() + "quad.png";
    std::remove(sOut.c_str());
    // The same file that --strict refuses with code 3 is drawn here without the option.
    RunResult r = runTool("'" + sQuad + "' --size 64x64 --out '" + sOut + "'");
    ASSERT_EQ(r.code, 0) << r.sOut;
    TSize size;
    EXPECT_GT(distinctColours(sOut, size), 1u);
}

TEST(VoRender, RendersGltfFilesFramedWithTheirNodeTransforms)
{
    const char* pRes = std::getenv("VOENG_RES_DIR");
    // Ends the test when the variable is unset, since building a std::string from a null pointer
    // below is undefined.
    ASSERT_NE(pRes, nullptr);
    for (const char* sName : {"scene.glb", "scene.gltf"}) {
        const std::string sOut = outDir() + sName + ".png";
        std::remove(sOut.c_str());
        RunResult r = runTool("'" + std::string(pRes) + "samples/gltf/" + sName + "' --size 96x64 --out '" + sOut + "'");
        ASSERT_EQ(r.code, 0) << r.sOut;
        TSize size;
        EXPECT_GT(distinctColours(sOut, size), 50u) << sName;
        // Framed: the model covers a good part of the picture (the sample's
        // two objects stand apart, its bounds are their box).
        VoImg img;
        ASSERT_TRUE(img.loadFile(sOut));
        VoImg::TPixel bk, c;
        img.getPx(TPos(0, 0), bk);
        int nModel = 0;
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 96; x++) {
                img.getPx(TPos((float)x, (float)y), c);
                nModel += (c.r != bk.r || c.g != bk.g || c.b != bk.b);
            }
        // 96 * 64 / 20 is 307 pixels, about 5% of the picture; a model framed far too small or out
        // of view stays below it.
        EXPECT_GT(nModel, 96 * 64 / 20) << sName;
    }
    // Well-formed JSON whose "nodes" is an object instead of an array, so the refusal comes from
    // the glTF reader's own check of the structure.
    const std::string sBad = writeFile("bad.gltf", "{\"asset\":{\"version\":\"2.0\"},\"nodes\":{}}");
    RunResult r = runTool("'" + sBad + "'");
    EXPECT_EQ(r.code, 3) << r.sOut;
    EXPECT_NE(r.sOut.find("VoGltf::read() failed [" + sBad + "]: nodes: expected an array"), std::string::npos) << r.sOut;
}

TEST(VoRender, RendersDemoScene)
{
    const std::string sOut = outDir() + "demo.png";
    std::remove(sOut.c_str());
    // No model is named, which makes the tool draw its demo scene.
    RunResult r = runTool("--size 200x120 --out '" + sOut + "'");
    ASSERT_EQ(r.code, 0) << r.sOut;
    EXPECT_NE(r.sOut.find("wrote"), std::string::npos);
    TSize size;
    EXPECT_GT(distinctColours(sOut, size), 100u);
}

TEST(VoRender, PlaysTheAnimationItIsGiven)
{
    // The sample's "Spin" (by name or by index) has moved it after 12
    // frames; without --anim it stands as built.
    auto picture = [](const std::string& sArgs, const std::string& sName) {
        const std::string sOut = outDir() + sName + ".png";
        std::remove(sOut.c_str());
        RunResult r = runTool("'" + sampleGltf() + "' --size 64x48 " + sArgs + " --out '" + sOut + "'");
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a lambda that returns a string.
        EXPECT_EQ(r.code, 0) << r.sOut;
        bool isReadOK = false;
        const string s = sFromFile(sOut, isReadOK);
        EXPECT_TRUE(isReadOK) << sOut;
        return s;
    };
    // (Few runs of few frames: each run is slow under emulation.)
    const string still = picture("--frames 12", "still");
    // All three runs draw 12 frames, so the --anim argument is the only difference between them.
    // The files are compared byte by byte, which relies on equal runs giving equal pictures.
    const string byName = picture("--anim Spin --frames 12", "spin_name");
    EXPECT_NE(byName, still);
    EXPECT_EQ(byName, picture("--anim 0 --frames 12", "spin_index"));
}
