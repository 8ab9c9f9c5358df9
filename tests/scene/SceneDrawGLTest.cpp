// Object tree walk, scene draw step, light upload and the window frame cycle
// on the real driver, checked through the GL calls the library makes.
#include "GLProbe.h"
#include "SceneBuilders.h"
#include "SceneHarness.h"

#include <GLTest.h>
#include <LogCapture.h>
#include <TestRounds.h>
#include <core/VoRenderAdpStd.h>
#include <core/VoRenderEng.h>

#include <glm/gtc/matrix_transform.hpp>

using namespace Vo3d;

namespace {

constexpr int W = 200;
constexpr int H = 120;

class SceneGL : public votest::GLTest {
protected:
    void SetUp() override
    {
        votest::GLTest::SetUp();
        votest::LogCapture quiet;
        ASSERT_TRUE(VoEng::getInstance()->initEng(shaderDir()));
    }
    void TearDown() override
    {
        {
            votest::LogCapture quiet;
            VoEng::getInstance()->releaseEng();
        }
        votest::GLTest::TearDown();
    }
};

Sp<VoObject> cubeObj(const TVec3& pos)
{
    auto obj = makeSp<VoObject>(VoModel::createCube(TVec3(0.5f), TVec3(0.0f), TColor(1, 1, 1, 1)));
    obj->setPos(pos);
    return obj;
}

// Model-view matrices sent (V) and draws (D), in call order.
struct WalkRecord {
    std::string seq;
    std::vector<TMat4> modelView;
};
WalkRecord walkRecord(const std::vector<votest::GLCall>& calls)
{
    WalkRecord w;
    const GLint locMV = votest::uniformLoc("u_matModelView");
    for (const votest::GLCall& c : calls) {
        if (c.name == "glUniformMatrix4fv" && c.i(0) == locMV) {
            w.seq += 'V';
            w.modelView.push_back(votest::sentMat4(c));
        } else if (c.name == "glDrawElements") {
            w.seq += 'D';
        }
    }
    return w;
}

class ProbeScene : public VoScene {
public:
    int m_initCalls = 0, m_updates = 0, m_draws = 0;
    std::vector<std::string>* m_pTrace = nullptr;
    std::string m_sName;
    void onUpdate(double dt) override
    {
        m_updates++;
        if (m_pTrace)
            m_pTrace->push_back("update " + m_sName);
        VoScene::onUpdate(dt);
    }
    void onDraw() override
    {
        m_draws++;
        if (m_pTrace)
            m_pTrace->push_back("draw " + m_sName);
        VoScene::onDraw();
    }
    VoObject& root() { return m_rootObj; }

protected:
    void onInit() override { m_initCalls++; }
};

} // namespace

// Root then child, each matrix sent immediately before its draw.
TEST_F(SceneGL, CameraWalkSendsMatricesBeforeEachDraw)
{
    VoCamera cam;
    cam.setFrustum(TSize(W, H), VoCamera::TCfg());
    cam.setPos(TVec3(0, 1, 4));
    cam.updateViewMat();
    auto root = cubeObj(TVec3(1, 0, -2));
    root->setQuat(glm::angleAxis(0.5f, TVec3(0, 1, 0)));
    auto child = cubeObj(TVec3(0, 2, 0));
    child->setScale(TVec3(0.5f));
    root->addChildObj(child);

    votest::GLRecording rec;
    cam.drawObj(*root);
    WalkRecord w = walkRecord(rec.calls());
    ASSERT_EQ(w.seq, "VDVD");
    EXPECT_TRUE(votest::matNear(w.modelView[0], cam.getViewMat() * root->calcMat()));
    EXPECT_TRUE(votest::matNear(w.modelView[1], cam.getViewMat() * root->calcMat() * child->calcMat()));
    // The projection, the same for both, is sent once.
    auto proj = votest::callsAt(rec.calls(), "glUniformMatrix4fv", votest::uniformLoc("u_matProj"));
    ASSERT_EQ(proj.size(), 1u);
    EXPECT_TRUE(votest::matNear(votest::sentMat4(proj[0]), cam.getProjMat(), 1e-6f));
}

// A node without a model draws nothing itself but passes its matrix on; a
// shared child is drawn once under each parent; clearing the children
// leaves only the node's own model.
TEST_F(SceneGL, ObjectTreeWalkTable)
{
    VoCamera cam;
    auto shared = cubeObj(TVec3(0, 1, 0));
    auto group = makeSp<VoObject>();
    group->setPos(TVec3(-3, 0, 0));
    group->setScale(TVec3(2.0f));
    group->addChildObj(shared);
    auto other = cubeObj(TVec3(3, 0, 0));
    other->addChildObj(shared);
    VoObject root;
    root.addChildObj(group);
    root.addChildObj(other);

    votest::GLRecording rec;
    cam.drawObj(root);
    WalkRecord w = walkRecord(rec.calls());
    // root (no model), group (no model), shared, other, shared
    ASSERT_EQ(w.seq, "VVVDVDVD");
    EXPECT_TRUE(votest::matNear(w.modelView[2], group->calcMat() * shared->calcMat()));
    EXPECT_TRUE(votest::matNear(w.modelView[4], other->calcMat() * shared->calcMat()));
    EXPECT_NEAR(w.modelView[2][3][0], -3.0f, 1e-5f);
    EXPECT_NEAR(w.modelView[2][3][1], 2.0f, 1e-5f); // the child's offset is scaled by its parent
    EXPECT_NEAR(w.modelView[4][3][0], 3.0f, 1e-5f);

    other->clearChildObjs();
    votest::GLRecording rec2;
    cam.drawObj(*other);
    EXPECT_EQ(walkRecord(rec2.calls()).seq, "VD");
}

TEST_F(SceneGL, FirstDrawInitialisesSecondDraws)
{
    ProbeScene scn;
    scn.addObj(cubeObj(TVec3(0, 0, -3)));
    scn.onWindowSize(TSize(W, H));
    {
        votest::GLRecording rec;
        scn.onDraw();
        EXPECT_EQ(rec.calls().size(), 0u) << rec.dump();
    }
    EXPECT_EQ(scn.m_initCalls, 1);
    EXPECT_TRUE(scn.hasInit());
    EXPECT_EQ(scn.getFrameCount(), 0u);

    votest::GLRecording rec;
    scn.onDraw();
    rec.stop();
    EXPECT_EQ(scn.m_initCalls, 1);
    EXPECT_EQ(scn.getFrameCount(), 1u);
    auto names = rec.names();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "glViewport");
    auto vp = rec.calls("glViewport");
    ASSERT_EQ(vp.size(), 1u);
    EXPECT_EQ(vp[0].i(2), W);
    EXPECT_EQ(vp[0].i(3), H);
    // Fog before lights before the object.
    auto idxOf = [&](const std::string& n, GLint loc) {
        const auto& cs = rec.calls();
        for (size_t i = 0; i < cs.size(); i++)
            if (cs[i].name == n && (loc == -1 || cs[i].i(0) == loc))
                return (long)i;
        return -1L;
    };
    long fog = idxOf("glUniform1f", votest::uniformLoc("u_fogPara.start"));
    long light = idxOf("glUniform1i", votest::uniformLoc("u_lightNum"));
    long draw = idxOf("glDrawElements", -1);
    ASSERT_GE(fog, 0);
    ASSERT_GE(light, 0);
    ASSERT_GE(draw, 0);
    EXPECT_LT(fog, light);
    EXPECT_LT(light, draw);
    EXPECT_EQ(rec.count("glDrawElements"), 1u);
}

// Lights go to the slot of their own id, in eye space, with the list size
// as the count.
TEST_F(SceneGL, LightUpload)
{
    ProbeScene scn;
    scn.getCamera()->setPos(TVec3(0, 0, 5));
    scn.getCamera()->updateViewMat();
    scn.getLights()[0]->setPos(TVec3(1, 2, 3));
    auto twin = makeSp<VoLight>(0);
    scn.addLight(twin);
    auto outOfRange = makeSp<VoLight>(20);
    scn.addLight(outOfRange);
    scn.onDraw(); // initialises
    votest::GLRecording rec;
    scn.onDraw();
    rec.stop();

    // The light with id 20 reaches no slot; the count, the same for every
    // light, is sent once (once again only when it changes).
    auto num = votest::callsAt(rec.calls(), "glUniform1i", votest::uniformLoc("u_lightNum"));
    ASSERT_EQ(num.size(), 1u);
    EXPECT_EQ(num[0].i(1), 3);
    auto pos = votest::callsAt(rec.calls(), "glUniform3f", votest::uniformLoc("u_lightAry[0].pos"));
    ASSERT_EQ(pos.size(), 2u);
    EXPECT_FLOAT_EQ((float)pos[0].f(1), 1.0f);
    EXPECT_FLOAT_EQ((float)pos[0].f(2), 2.0f);
    EXPECT_FLOAT_EQ((float)pos[0].f(3), -2.0f);
    EXPECT_FLOAT_EQ((float)pos[1].f(3), -5.0f);
    // The twin shines the same way: its direction is not sent again.
    auto dir = votest::callsAt(rec.calls(), "glUniform3f", votest::uniformLoc("u_lightAry[0].dir"));
    ASSERT_EQ(dir.size(), 1u);
    EXPECT_NEAR(dir[0].f(1), -0.57735, 1e-5); // a direction is not moved by the camera position
    EXPECT_NEAR(dir[0].f(3), -0.57735, 1e-5);
}

TEST_F(SceneGL, TextsThenSubScenesWithTheirOwnViewport)
{
    ProbeScene scn;
    scn.onWindowSize(TSize(W, H));
    auto sub = makeSp<ProbeScene>();
    sub->m_cfg.m_viewRect = TRect(10, 20, 60, 50);
    sub->addObj(cubeObj(TVec3(0, 0, -3)));
    scn.addSubScn(sub);
    scn.addText(makeSp<VoText>("label", TVec2(1, 2), TColor(1, 1, 1, 1), 10, nullptr));
    scn.onDraw();
    sub->onDraw(); // both initialised
    votest::GLRecording rec;
    scn.onDraw();
    rec.stop();
    auto vp = rec.calls("glViewport");
    ASSERT_EQ(vp.size(), 2u);
    EXPECT_EQ(vp[0].i(2), W);
    EXPECT_EQ(vp[1].i(0), 10);
    EXPECT_EQ(vp[1].i(1), 20);
    EXPECT_EQ(vp[1].i(2), 50);
    EXPECT_EQ(vp[1].i(3), 30);
    EXPECT_EQ(sub->getFrameCount(), 1u);
    EXPECT_EQ(scn.getFrameCount(), 1u);
}

// The first tick after initWindows only runs onInit; later ticks clear to
// the background colour, update every scene, then draw every scene.
TEST_F(SceneGL, WindowCycle)
{
    votest::TestApp app(resDir());
    std::vector<std::string> trace;
    Sp<ProbeScene> s0, s1;
    auto win = makeSp<votest::BuilderWindow>([&](votest::BuilderWindow& w) {
        s0 = makeSp<ProbeScene>();
        s1 = makeSp<ProbeScene>();
        s0->m_sName = "0", s1->m_sName = "1";
        s0->m_pTrace = s1->m_pTrace = &trace;
        w.addScene(s0);
        w.addScene(s1);
    });
    win->m_cfg.m_bkColor = TColor(0.0f, 0.0f, 1.0f, 1.0f);
    app.addWindow(win);
    votest::startSurface(TSize(W, H));
    {
        votest::GLRecording rec;
        votest::runFrames(1);
        EXPECT_EQ(rec.count("glClear"), 0u);
        EXPECT_EQ(win->m_initCount, 1);
        EXPECT_TRUE(trace.empty());
    }
    votest::GLRecording rec;
    votest::runFrames(1);
    rec.stop();
    EXPECT_EQ(trace, (std::vector<std::string>{"update 0", "update 1", "draw 0", "draw 1"}));
    // The depth test is on since the start; one clear of both buffers.
    auto names = rec.names();
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 2),
              (std::vector<std::string>{"glClearColor", "glClear"}));
    EXPECT_EQ(rec.calls()[0].f(2), 1.0);
    EXPECT_EQ(rec.calls()[1].u(0), (uint32_t)(GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(votest::colorNear(readPixel(5, 5), {0, 0, 255, 255}, 0));
    EXPECT_EQ(s0->m_initCalls, 1);
    EXPECT_EQ(s0->getFrameCount(), 0u);
    votest::runFrames(1);
    EXPECT_EQ(s0->getFrameCount(), 1u);
    EXPECT_EQ(s1->getFrameCount(), 1u);
    VoWinMng::getInstance()->releaseWindows();
}

TEST_F(SceneGL, WindowWithoutScenesStillClears)
{
    votest::TestApp app(resDir());
    auto win = makeSp<votest::BuilderWindow>();
    win->m_cfg.m_bkColor = TColor(1.0f, 0.0f, 0.0f, 1.0f);
    app.addWindow(win);
    votest::startSurface(TSize(W, H));
    for (int i = 0; i < 3; i++) {
        glClearColor(0, 1, 0, 1); // the host's own GL calls, which it reports
        glClear(GL_COLOR_BUFFER_BIT);
        VoEng::getInstance()->invalidateGLState();
        votest::runFrames(1);
        EXPECT_TRUE(votest::colorNear(readPixel(100, 100), i == 0 ? votest::Rgba{0, 255, 0, 255}
                                                                  : votest::Rgba{255, 0, 0, 255}, 0))
            << "tick " << i;
    }
    VoWinMng::getInstance()->releaseWindows();
}

// A scene held by two windows is updated and drawn once per window and tick.
TEST_F(SceneGL, SceneSharedByTwoWindows)
{
    votest::TestApp app(resDir());
    auto shared = makeSp<ProbeScene>();
    auto build = [&](votest::BuilderWindow& w) { w.addScene(shared); };
    auto w0 = makeSp<votest::BuilderWindow>(build);
    auto w1 = makeSp<votest::BuilderWindow>(build);
    app.addWindow(w0);
    app.addWindow(w1);
    votest::startSurface(TSize(W, H));
    votest::runFrames(1);
    EXPECT_EQ(shared->m_updates, 0);
    votest::runFrames(2);
    EXPECT_EQ(shared->m_updates, 4);
    EXPECT_EQ(shared->m_draws, 4);
    EXPECT_EQ(shared->m_initCalls, 1);
    EXPECT_EQ(shared->getFrameCount(), 3u);
    VoWinMng::getInstance()->releaseWindows();
}

// A scene hook that calls its own window's frame again is refused with a
// warning; the outer frame goes on (no deadlock on the draw mutex).
TEST_F(SceneGL, ReentrantFrameIsRefused)
{
    votest::TestApp app(resDir());
    auto scn = makeSp<ProbeScene>();
    Sp<votest::BuilderWindow> win;
    win = makeSp<votest::BuilderWindow>([&](votest::BuilderWindow& w) { w.addScene(scn); });
    scn->setOnUpdatCallBack([&](float) { win->onDrawUpdate(0.5f); });
    app.addWindow(win);
    votest::startSurface(TSize(W, H));
    votest::runFrames(1);
    votest::LogCapture log;
    votest::runFrames(2);
    EXPECT_EQ(log.count("ctl:WARN:VoWindow::onDrawUpdate() ignored: called from inside the window's own frame\n"),
              2u);
    EXPECT_EQ(scn->m_updates, 2);
    EXPECT_EQ(scn->m_draws, 2);
    EXPECT_EQ(scn->getFrameCount(), 1u);
    VoWinMng::getInstance()->releaseWindows();
}

// Surface loss and return: release drops the scenes and the engine; frames
// then only clear; initWindows makes the next frame start everything again.
TEST_F(SceneGL, SurfaceLossAndRestore)
{
    votest::TestApp app(resDir());
    auto win = makeSp<votest::BuilderWindow>([](votest::BuilderWindow& w) {
        w.addScene(votest::buildLitCubeScene());
    });
    app.addWindow(win);
    votest::startSurface(TSize(W, H));
    votest::runFrames(3);
    EXPECT_EQ(win->getScnAry().size(), 1u);

    {
        votest::LogCapture log;
        VoWinMng::getInstance()->releaseWindows();
        EXPECT_EQ(log.lines().at(0), "ctl:INFO:VoWindow::onRelease()\n");
        EXPECT_EQ(log.lines().at(1), "ctl:INFO:VoWindow::removeAllScene() -- 1 scenes\n");
        EXPECT_EQ(log.lines().at(2), "ctl:INFO:VoEng::releaseEng()\n");
    }
    EXPECT_TRUE(win->hasInit());
    EXPECT_EQ(win->getScnAry().size(), 0u);
    EXPECT_FALSE(VoEng::getInstance()->isEnabled());
    {
        votest::GLRecording rec;
        votest::runFrames(1);
        EXPECT_EQ(rec.names(), (std::vector<std::string>{"glEnable", "glClearColor", "glClear"}));
    }
    votest::LogCapture log;
    votest::startSurface(TSize(W, H));
    votest::runFrames(1);
    EXPECT_EQ(win->m_initCount, 2);
    EXPECT_EQ(log.count("ctl:INFO:VoEng::initEng()\n"), 1u);
    EXPECT_TRUE(VoEng::getInstance()->isEnabled());
    votest::runFrames(2);
    EXPECT_EQ(win->getScnAry()[0]->getFrameCount(), 1u);
    votest::Rgba mid = readPixel(W / 2, H / 2); // the cube is drawn again
    EXPECT_GT(mid.r, 60) << mid;
    VoWinMng::getInstance()->releaseWindows();
}

// No GL object survives 100 surface loss/restore cycles (8 under emulation)
// of a window with scenes and models (generated, textured, with child
// models), texts (a TrueType atlas and the built-in font) and a sub-scene
// drawn into a texture (framebuffer and renderbuffer) that a model shows.
TEST_F(SceneGL, NoGLObjectLeaksAcrossSurfaceCycles)
{
    {
        votest::LogCapture quiet;
        VoEng::getInstance()->releaseEng();
    }
    votest::TestApp app(resDir());
    auto win = makeSp<votest::BuilderWindow>([](votest::BuilderWindow& w) {
        w.addScene(votest::buildLitCubeScene());
        auto scn = makeSp<VoScene>();
        VoMeshData md;
        md.createSphere(1.0f, 8, 12);
        auto model = makeSp<VoModel>(md);
        model->setTexture(makeSp<VoTexture>(votest::makeCheckerImage(32)));
        model->addChildModel(VoModel::createCube(TVec3(0.3f), TVec3(1, 0, 0), TColor(0, 1, 0, 1)));
        auto obj = makeSp<VoObject>(model);
        obj->setPos(TVec3(0, 0, -6));
        scn->addObj(obj);
        scn->addLight(makeSp<VoLight>(1));
        auto font = makeSp<VoText::TFont>();
        font->m_sName = votest::K_sDejaVu;
        scn->addText(makeSp<VoText>("atlas", TVec2(4, 4), TColor(1, 1, 1, 1), 20, font));
        scn->addText(makeSp<VoText>("built-in", TVec2(4, 40), TColor(1, 1, 1, 1), 12, makeSp<VoText::TFont>()));
        auto screen = makeSp<VoScene>();
        auto target = makeSp<VoTexture>(TSize(64, 48));
        screen->setTargetTexture(target);
        screen->addObj(makeSp<VoObject>(VoModel::createCube(TVec3(0.5f), TVec3(0, 0, -3), TColor(1, 0, 0, 1))));
        scn->addSubScn(screen);
        auto shown = makeSp<VoModel>(md);
        shown->setTexture(target);
        scn->addObj(makeSp<VoObject>(shown));
        w.addScene(scn);
    });
    app.addWindow(win);
    votest::LogCapture quiet;
    const int cycles = votest::rounds(100, 8);
    const size_t n = static_cast<size_t>(cycles);
    votest::GLRecording rec;
    for (int cycle = 0; cycle < cycles; cycle++) {
        votest::startSurface(TSize(W, H));
        votest::runFrames(3);
        VoWinMng::getInstance()->releaseWindows();
    }
    rec.stop();
    EXPECT_EQ(win->m_initCount, cycles);
    EXPECT_EQ(rec.count("glCreateProgram"), 2 * n); // the scene program and the text program
    EXPECT_GE(rec.count("glGenTextures"), 5 * n);   // default, checker, target, two atlases
    EXPECT_EQ(rec.count("glGenFramebuffers"), n);
    EXPECT_EQ(rec.count("glGenRenderbuffers"), n);
    EXPECT_GE(rec.count("glDrawElements"), 3 * n);
    EXPECT_GE(rec.count("glDrawArrays"), 2 * n);
    std::vector<std::string> leaked = votest::undeletedObjects(rec.calls());
    EXPECT_TRUE(leaked.empty()) << leaked.size() << " objects not deleted, first: " << leaked.front();
}

namespace {

// The host reports a new surface, with a new context, without releasing
// first. The window starts again in the new context and rebuilds its scenes;
// a scene kept from the old context makes no GL call with the old names
// (which the new context hands out again), and the picture is the same.
TEST_F(SceneGL, NewSurfaceWithoutReleaseKeepsTheOldContextOut)
{
    {
        votest::LogCapture quiet;
        VoEng::getInstance()->releaseEng();
    }
    votest::TestApp app(resDir());
    auto win = makeSp<votest::BuilderWindow>([](votest::BuilderWindow& w) {
        w.removeAllScene();
        w.addScene(votest::buildLitCubeScene());
    });
    app.addWindow(win);
    votest::LogCapture quiet;
    ASSERT_NE(votest::GLEnv::renew(), nullptr); // names count from 1 in both contexts
    votest::startSurface(TSize(W, H));
    votest::runFrames(3);
    const std::vector<uint8_t> before = readPixels(0, 0, W, H);
    Sp<VoScene> old = win->getScnAry()[0];

    ASSERT_NE(votest::GLEnv::renew(), nullptr);
    votest::startSurface(TSize(W, H));
    EXPECT_FALSE(VoEng::getInstance()->isEnabled());
    votest::runFrames(3);
    EXPECT_EQ(win->m_initCount, 2);
    EXPECT_NE(win->getScnAry()[0], old);
    const std::vector<uint8_t> after = readPixels(0, 0, W, H);
    ASSERT_EQ(after.size(), before.size());
    size_t differ = 0;
    for (size_t i = 0; i < after.size(); i++)
        differ += std::abs((int)after[i] - (int)before[i]) > 1;
    EXPECT_EQ(differ, 0u);
    // The default texture was made again, in the new context.
    auto dflt = std::dynamic_pointer_cast<const CTexAdpStd>(VoEng::getInstance()->getDfltTexAdp());
    ASSERT_NE(dflt, nullptr);
    EXPECT_TRUE(dflt->isLive());

    votest::LogCapture log;
    votest::GLRecording rec;
    old->onDraw();
    old->onDraw();
    old.reset();
    rec.stop();
    for (const char* sName : {"glDrawElements", "glBindBuffer", "glBindTexture", "glDeleteBuffers",
                              "glDeleteTextures", "glDeleteProgram", "glVertexAttribPointer"})
        EXPECT_EQ(rec.count(sName), 0u) << sName << "\n" << rec.dump();
    EXPECT_GE(log.count("ctl:WARN:CMeshAdpStd::render() ["), 1u);
    EXPECT_EQ(log.count("ctl:WARN:CTexAdpStd::render() [] skipped: its GL context ["), 1u); // shared default
    VoWinMng::getInstance()->releaseWindows();
}

} // namespace
