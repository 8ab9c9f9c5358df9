// Scenes drawn into textures on the real driver: what the target holds, the
// framebuffer, viewport and clear colour put back, the drawing order, targets
// that cannot be drawn into, and the deletion of every object.
#include "TextTestKit.h"

#include <GLProbe.h>
#include <GLTest.h>
#include <LogCapture.h>
#include <core/VoRenderAdpStd.h>
#include <core/VoRenderEng.h>

#include <cmath>

using namespace Vo3d;
using votest::K_textH;
using votest::K_textW;

namespace {

const TColor K_winBk(0.2f, 0.3f, 0.4f, 1.0f);
const TColor K_targetBk(0.0f, 0.0f, 1.0f, 1.0f);

class TargetGL : public votest::GLTest {
protected:
    void TearDown() override
    {
        VoWinMng::getInstance()->releaseWindows();
        votest::GLTest::TearDown();
    }
    // A window holding scn, three frames run (window, scene, first draw).
    void start(Sp<VoScene> scn)
    {
        m_pApp.reset(new votest::TestApp(resDir()));
        auto win = makeSp<votest::BuilderWindow>([scn](votest::BuilderWindow& w) { w.addScene(scn); });
        win->m_cfg.m_bkColor = K_winBk;
        m_pApp->addWindow(win);
        votest::startSurface(TSize(K_textW, K_textH));
        votest::runFrames(3);
    }
    std::unique_ptr<votest::TestApp> m_pApp;
};

// A scene whose onInit makes a w x h target texture and a red cube in view.
class TargetScene : public VoScene {
public:
    explicit TargetScene(TSize size) : m_size(size) { m_cfg.m_targetBkColor = K_targetBk; }
    Sp<VoTexture> m_pTex;

protected:
    void onInit() override
    {
        m_pTex = makeSp<VoTexture>(m_size);
        setTargetTexture(m_pTex);
        auto cube = makeSp<VoObject>(VoModel::createCube(TVec3(0.5f), TVec3(0.0f), TColor(1, 0, 0, 1)));
        cube->setPos(TVec3(0, 0, -3));
        addObj(cube);
        getLights()[0]->getPara().m_mat.m_amb = TColor(1, 1, 1, 1);
    }
    TSize m_size;
};

const CTargetTexAdpStd& targetOf(const VoTexture& tex)
{
    return dynamic_cast<const CTargetTexAdpStd&>(*tex.m_pRenderAdp);
}

// The texture holds the scene (red cube in the middle, the target's clear
// colour in the corner); the window keeps its own background, framebuffer,
// viewport and clear colour.
TEST_F(TargetGL, SceneDrawsIntoItsTextureAndTheWindowStateReturns)
{
    auto scn = makeSp<TargetScene>(TSize(64, 40));
    start(scn);
    ASSERT_TRUE(scn->m_pTex && scn->m_pTex->isValid());
    EXPECT_EQ(scn->m_pTex->getSize().w, 64.0f);
    votest::runFrames(1);
    const CTargetTexAdpStd& t = targetOf(*scn->m_pTex);
    std::vector<uint8_t> px = votest::readTarget(t);
    const uint8_t* mid = &px[(size_t)((20 * 64 + 32) * 4)];
    EXPECT_GT(mid[0], 150);
    EXPECT_LT(mid[2], 60);
    EXPECT_EQ(px[2], 255); // corner: the target's blue
    EXPECT_EQ(px[0], 0);
    EXPECT_TRUE(votest::colorNear(readPixel(K_textW / 2, K_textH / 2), {51, 77, 102, 255}, 1)); // window untouched

    GLint fbo = -1, vp[4] = {0, 0, 0, 0};
    GLfloat cc[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    glGetIntegerv(GL_VIEWPORT, vp);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, cc);
    EXPECT_EQ(fbo, 0);
    EXPECT_EQ(vp[2], K_textW);
    EXPECT_EQ(vp[3], K_textH);
    EXPECT_FLOAT_EQ(cc[0], K_winBk.r);
    EXPECT_FLOAT_EQ(cc[2], K_winBk.b);
    EXPECT_EQ(scn->getFrameCount(), 2u);
}

// In the recorded frame: bind the target, its viewport and clear, draw, then
// framebuffer 0, the window's viewport and clear colour again.
TEST_F(TargetGL, RecordedSwitchAndRestore)
{
    auto scn = makeSp<TargetScene>(TSize(64, 40));
    start(scn);
    const unsigned fbo = targetOf(*scn->m_pTex).getFramebuffer();
    votest::GLRecording rec;
    votest::runFrames(1);
    std::vector<votest::GLCall> fb = rec.calls("glBindFramebuffer");
    ASSERT_EQ(fb.size(), 2u);
    EXPECT_EQ(fb[0].u(1), fbo);
    EXPECT_EQ(fb[1].u(1), 0u);
    std::string seq;
    for (const votest::GLCall& c : rec.calls()) {
        if (c.name == "glBindFramebuffer")
            seq += c.u(1) == 0 ? "W" : "T";
        else if (c.name == "glViewport")
            seq += "v" + std::to_string(c.i(2)) + "x" + std::to_string(c.i(3));
        else if (c.name == "glDrawElements")
            seq += "D";
        else if (c.name == "glClearColor")
            seq += c.f(2) == 1.0 ? "b" : "c";
    }
    // Target: bind, viewport, clear colour, draw, then the window's
    // framebuffer, viewport and clear colour again. The window's clear colour
    // (set by the previous frame's restore) and the scene's viewport (the
    // target's already) are in force, so the state tracker sends neither.
    EXPECT_EQ(seq, "Tv64x40bDWv200x120c");
}

// A host that draws the window into a framebuffer of its own binds it and
// tells the engine (invalidateGLState): after the target the engine binds
// the host's framebuffer again, not 0, and the window is drawn into it.
TEST_F(TargetGL, HostFramebufferReturnsAfterTheTarget)
{
    auto scn = makeSp<TargetScene>(TSize(64, 40));
    start(scn);
    GLuint hostTex = 0, hostFb = 0;
    glGenTextures(1, &hostTex);
    glBindTexture(GL_TEXTURE_2D, hostTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, K_textW, K_textH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &hostFb);
    glBindFramebuffer(GL_FRAMEBUFFER, hostFb);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, hostTex, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE);
    VoEng::getInstance()->invalidateGLState();

    votest::runFrames(1);
    GLint fbo = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    EXPECT_EQ(fbo, (GLint)hostFb);
    EXPECT_TRUE(votest::colorNear(readPixel(K_textW / 2, K_textH / 2), {51, 77, 102, 255}, 1)); // the window, in the host's

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &hostFb);
    glDeleteTextures(1, &hostTex);
    VoEng::getInstance()->invalidateGLState();
}

// A target sub-scene draws before its parent's objects, so the parent shows
// this frame's picture; the parent's text still comes after its objects.
TEST_F(TargetGL, TargetSubSceneDrawsFirst)
{
    auto parent = makeSp<VoScene>();
    auto sub = makeSp<TargetScene>(TSize(32, 32));
    parent->addSubScn(sub);
    bool isAdded = false;
    parent->setOnUpdatCallBack([&parent, &isAdded](float) { // models need the engine: add once it runs
        if (isAdded || !VoEng::getInstance()->isEnabled())
            return;
        parent->addObj(makeSp<VoObject>(VoModel::createCube(TVec3(0.5f), TVec3(0, 0, -4), TColor(0, 1, 0, 1))));
        isAdded = true;
    });
    start(parent);
    parent->setOnUpdatCallBack(nullptr);
    votest::GLRecording rec;
    votest::runFrames(1);
    std::string seq;
    for (const votest::GLCall& c : rec.calls()) {
        if (c.name == "glBindFramebuffer")
            seq += c.u(1) == 0 ? "W" : "T";
        else if (c.name == "glDrawElements")
            seq += "D";
    }
    EXPECT_EQ(seq, "TDWD") << rec.dump();
    EXPECT_EQ(sub->getFrameCount(), 1u); // its first draw ran its onInit
}

// Sizes no framebuffer can have: an error at construction, no GL object, and
// a scene with such a texture logs once and draws nothing, with no GL error.
TEST_F(TargetGL, UnusableSizesDrawNothing)
{
    votest::LogCapture quiet;
    ASSERT_TRUE(VoEng::getInstance()->initEng(shaderDir()));
    GLint maxRb = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRb);
    const TSize cases[] = {TSize(0, 0), TSize(16, 0), TSize(-4, 4), TSize(NAN, 8), TSize(1e9f, 4),
                           TSize((float)maxRb + 1, 4)};
    for (const TSize& s : cases) {
        votest::LogCapture log;
        votest::GLRecording rec;
        VoTexture tex(s);
        EXPECT_FALSE(tex.isValid());
        EXPECT_EQ(rec.count("glGenFramebuffers") + rec.count("glGenTextures"), 0u);
        EXPECT_EQ(log.count("ctl:ERROR:CTargetTexAdpStd: render target size ["), 1u) << log.text();
    }
    VoEng::getInstance()->releaseEng();
}

TEST_F(TargetGL, SceneWithUnusableTargetLogsOnceAndDrawsNothing)
{
    auto scn = makeSp<TargetScene>(TSize(0, 0));
    m_pApp.reset(new votest::TestApp(resDir()));
    m_pApp->addWindow(makeSp<votest::BuilderWindow>([scn](votest::BuilderWindow& w) { w.addScene(scn); }));
    votest::LogCapture log;
    votest::startSurface(TSize(K_textW, K_textH));
    votest::runFrames(2); // window and scene start
    votest::GLRecording rec;
    votest::runFrames(3);
    EXPECT_EQ(rec.count("glDrawElements"), 0u);
    EXPECT_EQ(rec.count("glBindFramebuffer"), 0u);
    EXPECT_EQ(scn->getFrameCount(), 0u);
    EXPECT_EQ(log.count("ctl:ERROR:VoScene::onDraw() target texture is no render target [0x0]: scene not drawn\n"),
              1u);
}

// The viewport follows the texture, not the window; a sharper size change
// of the window leaves it.
TEST_F(TargetGL, ViewportFollowsTheTexture)
{
    auto scn = makeSp<TargetScene>(TSize(50, 30));
    start(scn);
    votest::LogCapture quiet;
    VoWinMng::getInstance()->onScreenSize(TSize(300, 200));
    EXPECT_EQ(scn->m_cfg.m_viewRect.getSize().w, 50.0f);
    EXPECT_EQ(scn->m_cfg.m_viewRect.getSize().h, 30.0f);
}

// Targets nest at the engine level: each end returns to the one before.
TEST_F(TargetGL, NestedTargetsReturnStepByStep)
{
    votest::LogCapture quiet;
    ASSERT_TRUE(VoEng::getInstance()->initEng(shaderDir()));
    VoRenderEng* eng = VoRenderEng::getInstance();
    glViewport(0, 0, K_textW, K_textH);
    {
        VoTexture a(TSize(40, 20)), b(TSize(10, 8));
        ASSERT_TRUE(eng->beginTarget(a.m_pRenderAdp.get(), K_targetBk));
        ASSERT_TRUE(eng->beginTarget(b.m_pRenderAdp.get(), K_targetBk));
        GLint fbo = 0, vp[4];
        eng->endTarget();
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
        glGetIntegerv(GL_VIEWPORT, vp);
        EXPECT_EQ((unsigned)fbo, targetOf(a).getFramebuffer());
        EXPECT_EQ(vp[2], 40);
        eng->endTarget();
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
        glGetIntegerv(GL_VIEWPORT, vp);
        EXPECT_EQ(fbo, 0);
        EXPECT_EQ(vp[2], K_textW);
        eng->endTarget(); // one too many: nothing
        EXPECT_EQ(eng->targetDepth(), 0u);
        VoTexture plain(votest::makeCheckerImage(8));
        EXPECT_FALSE(eng->beginTarget(plain.m_pRenderAdp.get(), K_targetBk));
    }
    VoEng::getInstance()->releaseEng();
}

// A new surface (a new context) rebuilds the window with a new target scene,
// which draws although its objects get the old names. The old scene, kept,
// draws nothing: no GL call, one warning for its texture and no error.
TEST_F(TargetGL, SceneKeptAcrossANewSurfaceDrawsNothing)
{
    auto made = std::make_shared<std::vector<Sp<TargetScene>>>();
    m_pApp.reset(new votest::TestApp(resDir()));
    m_pApp->addWindow(makeSp<votest::BuilderWindow>([made](votest::BuilderWindow& w) {
        w.removeAllScene();
        made->push_back(makeSp<TargetScene>(TSize(64, 40)));
        w.addScene(made->back());
    }));
    votest::LogCapture quiet;
    ASSERT_NE(votest::GLEnv::renew(), nullptr); // names count from 1 in both contexts
    votest::startSurface(TSize(K_textW, K_textH));
    votest::runFrames(3);
    ASSERT_EQ(made->size(), 1u);
    ASSERT_TRUE((*made)[0]->m_pTex && (*made)[0]->m_pTex->isValid());
    const unsigned oldFbo = targetOf(*(*made)[0]->m_pTex).getFramebuffer();

    ASSERT_NE(votest::GLEnv::renew(), nullptr);
    votest::startSurface(TSize(K_textW, K_textH));
    votest::runFrames(4);
    ASSERT_EQ(made->size(), 2u);
    ASSERT_TRUE((*made)[1]->m_pTex && (*made)[1]->m_pTex->isValid());
    const CTargetTexAdpStd& cur = targetOf(*(*made)[1]->m_pTex);
    EXPECT_EQ(cur.getFramebuffer(), oldFbo);
    std::vector<uint8_t> px = votest::readTarget(cur);
    const uint8_t* mid = &px[(size_t)((20 * 64 + 32) * 4)];
    EXPECT_GT(mid[0], 150);
    EXPECT_LT(mid[2], 60);
    EXPECT_EQ(px[2], 255);

    Sp<TargetScene> old = (*made)[0];
    made->erase(made->begin());
    votest::LogCapture log;
    votest::GLRecording rec;
    old->onDraw();
    old->onDraw();
    old.reset();
    rec.stop();
    EXPECT_EQ(rec.calls().size(), 0u) << rec.dump();
    EXPECT_EQ(log.count("ctl:WARN:VoRenderEng::beginTarget() [render target] skipped: its GL context ["), 1u);
    EXPECT_EQ(log.count("ctl:WARN:"), 1u) << log.text();
    EXPECT_EQ(log.count("ctl:ERROR:"), 0u) << log.text();
    EXPECT_TRUE(glIsFramebuffer(cur.getFramebuffer()));
}

// Texture, framebuffer and renderbuffer go with the texture.
TEST_F(TargetGL, EveryObjectDeleted)
{
    votest::LogCapture quiet;
    ASSERT_TRUE(VoEng::getInstance()->initEng(shaderDir()));
    unsigned fbo = 0, rb = 0;
    {
        votest::GLRecording rec;
        {
            VoTexture tex(TSize(33, 17));
            fbo = targetOf(tex).getFramebuffer();
            rb = targetOf(tex).getRenderbuffer();
        }
        EXPECT_EQ(rec.count("glGenFramebuffers"), 1u);
        EXPECT_EQ(rec.count("glGenRenderbuffers"), 1u);
        EXPECT_EQ(votest::undeletedObjects(rec.calls()), std::vector<std::string>{}) << rec.dump();
    }
    EXPECT_FALSE(glIsFramebuffer(fbo));
    EXPECT_FALSE(glIsRenderbuffer(rb));
    VoEng::getInstance()->releaseEng();
}

} // namespace
