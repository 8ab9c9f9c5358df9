// Text drawing on the real driver, checked through the GL calls it makes:
// what a frame with unchanged text costs, the state it leaves, the font
// fallbacks, the label of a 3D point, the text cache, and release.
#include "TextTestKit.h"

#include <GLProbe.h>
#include <GLTest.h>
#include <LogCapture.h>
#include <VoRenderEng/text/VoTextRenderer.h>
#include <core/VoRenderEng.h>

#include <fstream>
#include <unistd.h>

using namespace Vo3d;
using votest::K_textH;
using votest::K_textW;

namespace {


// Calls that move data to the device or make device objects.
const char* const K_uploads[] = {"glBufferData", "glBufferSubData", "glTexImage2D", "glTexSubImage2D",
                                 "glGenBuffers", "glGenTextures",   "glCreateProgram"};

size_t uploadCount(votest::GLRecording& rec)
{
    size_t n = 0;
    for (const char* name : K_uploads)
        n += rec.count(name);
    return n;
}

size_t indexOf(const std::vector<votest::GLCall>& calls, const std::string& name, bool last = false)
{
    size_t found = calls.size();
    for (size_t i = 0; i < calls.size(); i++)
        if (calls[i].name == name) {
            found = i;
            if (!last)
                break;
        }
    return found;
}

class TextGL : public votest::GLTest {
protected:
    void TearDown() override
    {
        VoWinMng::getInstance()->releaseWindows();
        votest::GLTest::TearDown();
    }
    // A window with the lit cube scene and the given texts, three frames run.
    void start(std::vector<Sp<VoText>> texts)
    {
        m_pApp.reset(new votest::TestApp(resDir()));
        m_pWin = makeSp<votest::BuilderWindow>([texts](votest::BuilderWindow& w) {
            Sp<VoScene> scn = votest::buildLitCubeScene();
            for (const Sp<VoText>& t : texts)
                scn->addText(t);
            w.addScene(scn);
        });
        m_pApp->addWindow(m_pWin);
        votest::startSurface(TSize(K_textW, K_textH));
        votest::runFrames(3);
    }
    std::unique_ptr<votest::TestApp> m_pApp;
    Sp<votest::BuilderWindow> m_pWin;
};

// The second frame of the same texts makes no upload and no device object;
// moving or recolouring a text does not either; a new string uploads its
// own buffer only. All texts of the scene are one batch: one switch to the
// text program and one back.
TEST_F(TextGL, UnchangedTextUploadsNothingPerFrame)
{
    auto big = makeSp<VoText>("Score 120", TVec2(10, 90), TColor(1, 1, 0, 1), 24, votest::dejaVu());
    auto small = makeSp<VoText>("\xCE\xB1\xCE\xB2 \xD0\x96", TVec2(10, 60), TColor(0, 1, 1, 1), 12, votest::dejaVu());
    auto builtin = makeSp<VoText>("FPS 60", TVec2(10, 30), TColor(1, 1, 1, 1), 12, makeSp<VoText::TFont>());
    start({big, small, builtin});
    {
        votest::GLRecording rec;
        votest::runFrames(1);
        EXPECT_EQ(uploadCount(rec), 0u) << rec.dump();
        EXPECT_EQ(rec.count("glDrawArrays"), 3u);
        EXPECT_EQ(rec.count("glUseProgram"), 2u);
    }
    big->m_pos = TVec2(30, 80);
    big->m_color = TColor(1, 0, 0, 0.5f);
    {
        votest::GLRecording rec;
        votest::runFrames(1);
        EXPECT_EQ(uploadCount(rec), 0u) << rec.dump();
        EXPECT_EQ(rec.count("glDrawArrays"), 3u);
    }
    big->m_sText = "Score 121";
    {
        votest::GLRecording rec;
        votest::runFrames(1);
        EXPECT_EQ(rec.count("glBufferData"), 1u);
        EXPECT_EQ(rec.count("glGenBuffers"), 1u);
        EXPECT_EQ(rec.count("glTexImage2D"), 0u); // "1" is in the atlas already
        EXPECT_EQ(rec.count("glTexSubImage2D"), 0u);
    }
}

// Texts come after the objects, without depth test; afterwards the scene
// program, depth test and blending are as before and the text attributes off.
TEST_F(TextGL, DrawnAfterObjectsAndStateRestored)
{
    start({makeSp<VoText>("over", TVec2(5, 5), TColor(1, 1, 1, 1), 20, votest::dejaVu())});
    GLint sceneProgram = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &sceneProgram);
    std::vector<votest::GLCall> calls;
    {
        votest::GLRecording rec;
        votest::runFrames(1);
        calls = rec.calls();
    }
    const size_t lastObj = indexOf(calls, "glDrawElements", true), text = indexOf(calls, "glDrawArrays");
    ASSERT_LT(lastObj, calls.size());
    ASSERT_LT(text, calls.size());
    EXPECT_LT(lastObj, text);
    bool depthOffBeforeText = false;
    for (size_t i = lastObj; i < text; i++)
        if (calls[i].name == "glDisable" && calls[i].u(0) == GL_DEPTH_TEST)
            depthOffBeforeText = true;
    EXPECT_TRUE(depthOffBeforeText);
    GLint prog = 0, attr0 = 1, attr1 = 1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &prog);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &attr0);
    glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &attr1);
    EXPECT_EQ(prog, sceneProgram);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(attr0, 0);
    EXPECT_EQ(attr1, 0);
}

// A font file that does not load is reported once; the text still draws, in
// the built-in font. Empty texts draw nothing.
TEST_F(TextGL, UnloadableFontFallsBackToTheBuiltinFont)
{
    auto pFont = makeSp<VoText::TFont>();
    pFont->m_sName = "/no/such/font.ttf";
    votest::LogCapture log;
    start({makeSp<VoText>("still here", TVec2(5, 5), TColor(1, 1, 1, 1), 12, pFont),
           makeSp<VoText>("", TVec2(5, 50), TColor(1, 1, 1, 1), 12, pFont)});
    votest::GLRecording rec;
    votest::runFrames(2);
    EXPECT_EQ(rec.count("glDrawArrays"), 2u);
    EXPECT_EQ(log.count("ctl:ERROR:CTrueTypeFont::load() cannot read font file [/no/such/font.ttf]\n"), 1u);
}

// The resource folder's fonts/ folder lists its .ttf and .otf files in name
// order; a text without a font uses the first, read from that folder.
TEST_F(TextGL, FontsOfTheResourceFolder)
{
    const std::string res = outDir() + "fontres/";
    ASSERT_EQ(system(("rm -rf " + res + " && mkdir -p " + res + "fonts").c_str()), 0);
    ASSERT_EQ(symlink((resDir() + "VoShader").c_str(), (res + "VoShader").c_str()), 0);
    ASSERT_EQ(symlink(votest::K_sDejaVu, (res + "fonts/b.ttf").c_str()), 0);
    ASSERT_EQ(symlink(votest::K_sDejaVu, (res + "fonts/a.OTF").c_str()), 0);
    std::ofstream(res + "fonts/readme.txt") << "not a font";
    SpAry<const VoText::TFont>& fonts = VoText::getAvailableFonts();
    fonts.clear();
    {
        votest::TestApp app(res);
        ASSERT_EQ(VoText::getAvailableFonts().size(), 2u);
        EXPECT_EQ(fonts[0]->m_sName, "fonts/a.OTF");
        EXPECT_EQ(fonts[1]->m_sName, "fonts/b.ttf");
        auto win = makeSp<votest::BuilderWindow>([](votest::BuilderWindow& w) {
            auto scn = makeSp<VoScene>();
            scn->addText(makeSp<VoText>("x", TVec2(5, 5), TColor(1, 1, 1, 1), 0, nullptr));
            w.addScene(scn);
        });
        app.addWindow(win);
        votest::LogCapture log;
        votest::startSurface(TSize(K_textW, K_textH));
        votest::runFrames(3);
        EXPECT_EQ(log.count("ctl:INFO:CTrueTypeFont::load() [" + res + "fonts/a.OTF]\n"), 1u);
        VoWinMng::getInstance()->releaseWindows();
    }
    fonts.clear();
}

// A label at a point in front of the camera draws; behind it nothing.
class LabelScene : public VoScene {
public:
    TVec3 m_at = TVec3(0.0f, 0.0f, -5.0f);
    void onDraw() override
    {
        VoScene::onDraw();
        if (hasInit())
            m_pCamera->drawText("label", TColor(1, 1, 1, 1), m_at);
    }
};

TEST_F(TextGL, LabelOnlyInFrontOfTheCamera)
{
    votest::TestApp app(resDir());
    auto scn = makeSp<LabelScene>();
    app.addWindow(makeSp<votest::BuilderWindow>([scn](votest::BuilderWindow& w) { w.addScene(scn); }));
    votest::startSurface(TSize(K_textW, K_textH));
    votest::runFrames(3);
    const TVec3 cases[] = {TVec3(0, 0, -5), TVec3(0, 0, 5), TVec3(3, 0, 0), TVec3(0, 0, -0.5f)};
    const size_t draws[] = {1, 0, 0, 1};
    for (size_t i = 0; i < 4; i++) {
        scn->m_at = cases[i];
        votest::GLRecording rec;
        votest::runFrames(1);
        EXPECT_EQ(rec.count("glDrawArrays"), draws[i]) << i;
    }
}

// The text renderer alone: texts not drawn for K_keepFrames frames go; more
// than K_maxCached at once go as soon as a frame does not draw them.
TEST_F(TextGL, CacheLetsGoOfTextsNoLongerShown)
{
    votest::LogCapture quiet;
    ASSERT_TRUE(VoEng::getInstance()->initEng(shaderDir()));
    {
        CTextRenderer r;
        for (int i = 0; i < 300; i++)
            r.queue("t" + std::to_string(i), TColor(1), TVec2(0), "", 12);
        r.flush();
        r.endFrame();
        EXPECT_EQ(r.cachedNum(), 300u); // all drawn in the frame that just ended
        r.queue("t0", TColor(1), TVec2(0), "", 12);
        r.flush();
        r.endFrame();
        EXPECT_EQ(r.cachedNum(), 1u);
        for (uint64_t f = 0; f < CTextRenderer::K_keepFrames + 40; f++)
            r.endFrame();
        EXPECT_EQ(r.cachedNum(), 0u);
    }
    VoEng::getInstance()->releaseEng();
}

// Start, text, release: every object the text renderer made is deleted; the
// next start draws text again with a new program.
TEST_F(TextGL, ReleaseDeletesTextObjectsAndRestartDrawsAgain)
{
    votest::LogCapture quiet;
    votest::GLRecording rec;
    for (int cycle = 0; cycle < 2; cycle++) {
        ASSERT_TRUE(VoEng::getInstance()->initEng(shaderDir()));
        VoRenderEng* eng = VoRenderEng::getInstance();
        eng->setViewPort(TRect(0, 0, K_textW, K_textH));
        eng->drawText("abc", TColor(1), TVec2(5, 5), votest::K_sDejaVu, 20);
        eng->drawText("abc", TColor(1), TVec2(5, 50));
        eng->onFrameEnd();
        VoEng::getInstance()->releaseEng();
    }
    rec.stop();
    EXPECT_EQ(rec.count("glDrawArrays"), 4u);
    EXPECT_EQ(rec.count("glCreateProgram"), 4u); // scene and text program, twice
    EXPECT_EQ(votest::undeletedObjects(rec.calls()), std::vector<std::string>{});
}

// Without a started engine text is ignored without a GL call.
TEST_F(TextGL, NothingWithoutEngine)
{
    votest::GLRecording rec;
    VoRenderEng::getInstance()->drawText("abc", TColor(1), TVec2(5, 5), votest::K_sDejaVu, 20);
    VoRenderEng::getInstance()->flushText();
    EXPECT_TRUE(rec.calls().empty());
}

} // namespace
