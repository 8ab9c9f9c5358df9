// The render engine core: start-up, restart, release, frame-level calls,
// and the release of every GL object over many start/release cycles.
#include "GLRecorder.h"
#include "RenderTestUtil.h"
#include "TestRounds.h"

#include <cmath>
#include <limits>

namespace {

using namespace Vo3d;
using votest::GLRecording;

// Drives the VoRenderEng singleton against a live GL context and checks it through GL state, log
// lines, recorded calls and pixels. The engine is one shared instance, so the fixture releases it
// before and after each test, and a test that needs it running calls initEng() itself. Drawing
// goes through the adapter from getCurRenderAdp(), mostly by way of drawEmissiveQuad(), whose flat
// colour readPixel() can compare. Adapter pointers are shared, so one that a test still holds can
// keep GL objects alive past a restart; the order in which tests drop them matters.
class EngineCore : public votest::GLTest {
protected:
    void SetUp() override
    {
        votest::GLTest::SetUp();
        eng = VoRenderEng::getInstance();
        ASSERT_NE(eng, nullptr);
        eng->releaseEng();
        // The opposite of what start-up sets, so that the state checks show the work of initEng()
        // and not what was there before.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glActiveTexture(GL_TEXTURE3);
    }
    void TearDown() override
    {
        eng->releaseEng();
        // Undoes what SetUp() and the viewport test changed, for whatever test runs next.
        glActiveTexture(GL_TEXTURE0);
        glViewport(0, 0, votest::GLEnv::K_width, votest::GLEnv::K_height);
        votest::GLTest::TearDown();
    }
    static GLint curProgram()
    {
        GLint p = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &p);
        return p;
    }
    // Gives 0, the GL's name for no program, for a null adapter, one of another class or one
    // without a shader.
    static GLuint programOf(const Sp<CRenderAdp>& a)
    {
        auto s = std::dynamic_pointer_cast<VoRenderAdpStd>(a);
        return s && s->getShader() ? s->getShader()->getProgram() : 0;
    }
    // Draws a quad over the whole surface lit by nothing but its emissive colour.
    void drawEmissiveQuad(const Sp<CRenderAdp>& a, const TColor& c)
    {
        Sp<CRenderAdp::CTexAdp> white = a->createTextureAdp(rtest::makeImg(1, 1, VoImg::TPixel(255, 255, 255, 255)));
        Sp<CRenderAdp::CMeshAdp> quad = a->createMeshAdp(rtest::makeQuad(-1, -1, 1, 1));
        TMaterial m;
        m.m_ems = c;
        a->applyMaterial(m);
        // Default matrices are identities, so the quad's corners from -1 to 1 are clip coordinates
        // and it fills the viewport.
        CRenderAdp::TRenderMatrix rm;
        a->applyMatrix(rm);
        a->setLight(TLight(), TVec3(0), TVec3(0, 0, -1), 0, 0);
        a->setFog(TFogPara());
        white->render();
        quad->render();
    }

    VoRenderEng* eng = nullptr;
};

TEST_F(EngineCore, StartLogsAndSetsTheGLState)
{
    EXPECT_EQ(VoRenderEng::getInstance(), eng);
    EXPECT_EQ(K_sFileVert, "VoShaderVert.vsh");
    EXPECT_EQ(K_sFileFrag, "VoShaderFrag.vsh");
    votest::LogCapture cap;
    ASSERT_TRUE(eng->initEng(shaderDir()));
    const auto& l = cap.lines();
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(l.front(), "ctl:INFO:VoRenderEng::initEng()\n");
    EXPECT_EQ(l[1], "ctl:INFO:VoShader::loadFile()-- Vert Shader    :[" + shaderDir() + "VoShaderVert.vsh]\n");
    EXPECT_EQ(l.back(), "ctl:INFO:VoEng::initEng() Done OK.\n");
    EXPECT_FALSE(cap.has(":ERROR:")) << cap.text();

    Sp<CRenderAdp> a = eng->getCurRenderAdp();
    ASSERT_NE(std::dynamic_pointer_cast<VoRenderAdpStd>(a), nullptr);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint v = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &v);
    EXPECT_EQ(v, GL_TEXTURE0);
    glGetIntegerv(GL_BLEND_SRC_RGB, &v);
    EXPECT_EQ(v, GL_SRC_ALPHA);
    glGetIntegerv(GL_BLEND_DST_RGB, &v);
    EXPECT_EQ(v, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(curProgram(), (GLint)programOf(a));
    // The default material is in place.
    auto s = std::dynamic_pointer_cast<VoRenderAdpStd>(a);
    GLfloat shns = 0;
    glGetUniformfv(programOf(a), s->getShaderData().m_unfmLoc_mtl.m_shns, &shns);
    EXPECT_FLOAT_EQ(shns, 11.0f);
}

TEST_F(EngineCore, FolderWithoutSeparatorFails)
{
    std::string sDir = shaderDir();
    // File names are appended to the folder as it stands, so without the final separator "dir"
    // turns into "dirVoShaderVert.vsh".
    sDir.pop_back();
    votest::LogCapture cap;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(eng->initEng(sDir));
    const std::string sOut = testing::internal::GetCapturedStdout();
    EXPECT_EQ(sOut, "Error : Fail to open file '" + sDir + "VoShaderVert.vsh'\n");
    EXPECT_EQ(cap.lines().back(), "ctl:ERROR:VoRenderEng::initEng() failed\n");
    EXPECT_EQ(eng->getCurRenderAdp(), nullptr);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

// Shader files that do not compile still start the engine (both were read);
// it then draws nothing and raises no GL error, and a later start recovers.
TEST_F(EngineCore, StartWithBrokenShadersIsHarmless)
{
    const std::string sDir = rtest::writeShaderDir(outDir(), "shader_broken", "void main() { oops }\n", "");
    votest::LogCapture cap;
    ASSERT_TRUE(eng->initEng(sDir));
    EXPECT_TRUE(cap.has("ctl:ERROR:shader not compiled, info:"));
    EXPECT_TRUE(cap.has("ctl:ERROR:Error linking program, info: "));
    EXPECT_EQ(cap.lines().back(), "ctl:INFO:VoEng::initEng() Done OK.\n");
    Sp<CRenderAdp> a = eng->getCurRenderAdp();
    ASSERT_NE(a, nullptr);
    eng->clearScreen(TColor(0, 0, 1, 1));
    drawEmissiveQuad(a, TColor(1, 1, 1, 1));
    // The blue of the clear is still there, with a tolerance of 0: the white quad left no trace.
    EXPECT_TRUE(votest::colorNear(readPixel(128, 128), {0, 0, 255, 255}, 0));
    EXPECT_EQ(curProgram(), 0);

    a.reset();
    ASSERT_TRUE(eng->initEng(shaderDir()));
    drawEmissiveQuad(eng->getCurRenderAdp(), TColor(1, 1, 1, 1));
    EXPECT_TRUE(votest::colorNear(readPixel(128, 128), {255, 255, 255, 255}, 1));
}

TEST_F(EngineCore, FailedRestartKeepsTheRunningAdapterAndProgram)
{
    ASSERT_TRUE(eng->initEng(shaderDir()));
    Sp<CRenderAdp> a = eng->getCurRenderAdp();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(eng->initEng(outDir() + "nowhere/"));
    testing::internal::GetCapturedStdout();
    // A new adapter takes over after its shaders have loaded, so the failed attempt leaves both
    // the adapter and the bound program in place.
    EXPECT_EQ(eng->getCurRenderAdp(), a);
    EXPECT_EQ(curProgram(), (GLint)programOf(a));
}

TEST_F(EngineCore, RestartWithoutReleaseLeavesTheNewProgramInUse)
{
    ASSERT_TRUE(eng->initEng(shaderDir()));
    Sp<CRenderAdp> first = eng->getCurRenderAdp();
    Sp<CRenderAdp::CMeshAdp> oldQuad = first->createMeshAdp(rtest::makeQuad(-1, -1, 1, 1));
    const GLuint oldProgram = programOf(first);
    // The old program goes with the last reference to its adapter, so the test gives up its own
    // before the restart. oldQuad stays, and doesn't keep the program alive.
    first.reset();

    ASSERT_TRUE(eng->initEng(shaderDir()));
    Sp<CRenderAdp> second = eng->getCurRenderAdp();
    EXPECT_FALSE(glIsProgram(oldProgram));
    // The old program is deleted in the course of the restart; clearing the current program after
    // the new one was bound would leave 0 here.
    EXPECT_EQ(curProgram(), (GLint)programOf(second));

    // Meshes of the replaced adapter draw nothing; new ones draw.
    {
        GLRecording rec;
        oldQuad->render();
        EXPECT_EQ(rec.calls().size(), 0u) << rec.dump();
    }
    eng->clearScreen(TColor(0, 0, 1, 1));
    drawEmissiveQuad(second, TColor(0, 1, 0, 1));
    EXPECT_TRUE(votest::colorNear(readPixel(128, 128), {0, 255, 0, 255}, 1));
}

TEST_F(EngineCore, ReleaseTwiceLogsTwiceAndLeavesNoAdapter)
{
    ASSERT_TRUE(eng->initEng(shaderDir()));
    const GLuint prog = programOf(eng->getCurRenderAdp());
    votest::LogCapture cap;
    eng->releaseEng();
    eng->releaseEng();
    EXPECT_EQ(eng->getCurRenderAdp(), nullptr);
    EXPECT_EQ(cap.count("ctl:INFO:VoRenderEng::releaseEng()\n"), 2u);
    EXPECT_EQ(cap.count("ctl:INFO:VoRenderEng::releaseEng() done.\n"), 2u);
    // The second release logs its two lines but finds no shader left to delete.
    EXPECT_EQ(cap.count("VoShader::~VoShader()-- Shader Released"), 1u);
    EXPECT_FALSE(glIsProgram(prog));
    EXPECT_EQ(curProgram(), 0);
}

TEST_F(EngineCore, ClearScreenClearsBothBuffersInOrder)
{
    ASSERT_TRUE(eng->initEng(shaderDir()));
    GLRecording rec;
    eng->clearScreen(TColor(1, 0, 0, 1));
    rec.stop();
    // One clear of both buffers: the colour does not take part in the depth clear.
    EXPECT_EQ(rec.names(), (std::vector<std::string>{"glClearColor", "glClear"}));
    const auto& c = rec.calls();
    EXPECT_EQ(c[0].f(0) + c[0].f(3), 2.0);
    EXPECT_EQ(c[1].u(0), (uint32_t)(GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT));
    EXPECT_TRUE(votest::colorNear(readPixel(3, 4), {255, 0, 0, 255}, 0));
    GLfloat cc[4] = {0, 0, 0, 0};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, cc);
    EXPECT_EQ(std::vector<float>(cc, cc + 4), (std::vector<float>{1, 0, 0, 1}));

    // The depth buffer was cleared: a quad at any depth in front of the far plane draws.
    drawEmissiveQuad(eng->getCurRenderAdp(), TColor(0, 0, 1, 1));
    EXPECT_TRUE(votest::colorNear(readPixel(3, 4), {0, 0, 255, 255}, 1));
    eng->clearDepthBuf();
    glGetFloatv(GL_COLOR_CLEAR_VALUE, cc);
    // clearDepthBuf() also sets the clear colour, to zeros, so the red set by clearScreen()
    // doesn't survive it.
    EXPECT_EQ(std::vector<float>(cc, cc + 4), (std::vector<float>{0, 0, 0, 0}));
}

TEST_F(EngineCore, ViewportFromRectangleCorners)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // want is x, y, width, height. The first corner is the origin even when it's the larger one,
    // and the size is the absolute difference. Subtraction comes before truncation: 60.5 - 1.9 =
    // 58.6 gives 58, where truncated corners would give 60 - 1 = 59. NaN becomes 0.
    struct Case {
        TRect r;
        GLint want[4];
    } cases[] = {
        {TRect(10, 20, 110, 220), {10, 20, 100, 200}},
        {TRect(110, 220, 10, 20), {110, 220, 100, 200}},
        {TRect(0.9f, 1.9f, 50.99f, 60.5f), {0, 1, 50, 58}},
        {TRect(-5, -7, 5, 7), {-5, -7, 10, 14}},
        {TRect(nan, 0, 4, nan), {0, 0, 0, 0}}, // no undefined conversion for odd input
    };
    for (const Case& c : cases) {
        eng->setViewPort(c.r);
        GLint vp[4] = {-1, -1, -1, -1};
        glGetIntegerv(GL_VIEWPORT, vp);
        EXPECT_EQ(std::vector<GLint>(vp, vp + 4), std::vector<GLint>(c.want, c.want + 4)) << c.r.toStr();
    }
    eng->setViewPort(TRect(0, 0, inf, 1e30f)); // the GL clamps huge sizes
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    // The infinite width must reach the GL as a large positive size. The limit it is clamped to
    // depends on the driver, so just the sign is checked.
    EXPECT_GT(vp[2], 0);
}

TEST_F(EngineCore, ReadFramePixelFillsExactlyTheRectangle)
{
    ASSERT_TRUE(eng->initEng(shaderDir()));
    eng->clearScreen(TColor(0, 1, 0, 1));
    // 16 bytes for 2 x 2 RGBA pixels and 4 guard bytes that reveal a write past the end.
    std::vector<uint8_t> buf(20, 0xAB);
    eng->readFramePixel(2, 2, buf.data());
    for (size_t i = 0; i < 16; i++)
        EXPECT_EQ(buf[i], (i % 4 == 1 || i % 4 == 3) ? 255 : 0) << i;
    for (size_t i = 16; i < 20; i++)
        EXPECT_EQ(buf[i], 0xAB) << i;
    eng->readFramePixel(2, 2, nullptr); // ignored
    eng->readFramePixel(0, 5, buf.data());
    EXPECT_EQ(buf[16], 0xAB);
}

TEST_F(EngineCore, FrameCallsAndErrorCode)
{
    // Off first, so that the next check shows onFrameStart() switching it on.
    glDisable(GL_DEPTH_TEST);
    eng->onFrameStart();
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLRecording rec;
    eng->onFrameEnd();
    eng->drawText("text", TColor(1, 1, 1, 1), TVec2(0, 0));
    rec.stop();
    EXPECT_EQ(rec.calls().size(), 0u) << rec.dump();

    EXPECT_EQ(eng->getGLErrCode(), GL_NO_ERROR);
    {
        votest::GLErrorsAllowed allowed;
        glEnable(0x1234);
        EXPECT_EQ(allowed.count(), 1u);
    }
    // Reading the error code clears it, so the second read finds none.
    EXPECT_EQ(eng->getGLErrCode(), GL_INVALID_ENUM);
    EXPECT_EQ(eng->getGLErrCode(), GL_NO_ERROR);
}

// Every buffer, texture, shader and program made across many start/use/release
// cycles (restarts included) is deleted again.
TEST_F(EngineCore, CyclesDeleteEveryGLObject)
{
    const std::string sPng = outDir() + "cycle_tex.png";
    ASSERT_TRUE(rtest::makeImg(8, 8, VoImg::TPixel(1, 2, 3, 255)).saveFile(sPng));
    const TMeshData quad = rtest::makeQuad(-1, -1, 1, 1);
    // The 72,600 corners of this grid exceed the 65,536 vertices that 16 bits can number, which
    // makes the index width matter.
    const TMeshData big = rtest::makeGrid(110); // 24,200 triangles: beyond 16-bit indices
    votest::LogCapture quiet;
    GLRecording rec;
    // Every mix of 16/32-bit indices, restart and release order comes round
    // within ten cycles.
    const int nCycles = votest::rounds(25, 10);
    for (int cycle = 0; cycle < nCycles; cycle++) {
        // A static setting that outlives the test, so it's put back to true after the loop.
        CMeshAdpStd::setIdx32Allowed(cycle % 2 == 0);
        ASSERT_TRUE(eng->initEng(shaderDir()));
        // Cycles 4, 9, 14 and so on start twice, so the second start has to dispose of the first
        // one's adapter and program.
        if (cycle % 5 == 4) {
            ASSERT_TRUE(eng->initEng(shaderDir())); // restart without release
        }
        Sp<CRenderAdp> a = eng->getCurRenderAdp();
        Sp<CRenderAdp::CMeshAdp> m1 = a->createMeshAdp(quad);
        Sp<CRenderAdp::CMeshAdp> m2 = a->createMeshAdp(big);
        Sp<CRenderAdp::CTexAdp> t1 = a->createTextureAdp(rtest::makeImg(4, 4, VoImg::TPixel(9, 9, 9, 255)));
        Sp<CRenderAdp::CTexAdp> t2 = a->createTextureAdp(sPng);
        Sp<CRenderAdp::CTexAdp> t3 = a->createTextureAdp(outDir() + "missing.png");
        t1->render();
        m1->render();
        t2->render();
        m2->render();
        a.reset();
        if (cycle % 3 == 0) {
            // Here the mesh and texture pointers are still held, so the release has to delete
            // their GL objects. The pointers go at the end of the cycle and must not delete them
            // again.
            eng->releaseEng(); // resources outlive the engine
        } else {
            m1.reset();
            t1.reset();
            eng->releaseEng();
        }
    }
    // Stopped after the loop body has dropped its last pointers, so that deletions made by them
    // are recorded too.
    rec.stop();
    CMeshAdpStd::setIdx32Allowed(true);
    // These lower bounds show that objects were really made, so that the empty list below means
    // something. Every fifth cycle adds a program: 10 cycles give at least 12.
    EXPECT_GE(rec.count("glCreateProgram"), (size_t)(nCycles + nCycles / 5));
    EXPECT_GE(rec.count("glGenTextures"), (size_t)(2 * nCycles));
    EXPECT_EQ(votest::undeletedObjects(rec.calls()), std::vector<std::string>{});
}

} // namespace
