// Whole frames of small scenes, drawn through the main cycle on the headless
// driver, read back and compared with the reference PNGs in ref/ (see
// ImageRef.h for the tolerance and for regenerating the references).
#include "ImageRef.h"
#include "SceneBuilders.h"
#include "SceneHarness.h"

#include <GLTest.h>

#include <glm/gtc/quaternion.hpp>

using namespace Vo3d;

namespace {

constexpr int W = 256;
constexpr int H = 160;
// Dark blue-grey, so that unlit faces still stand out from the background.
const TColor K_bk(0.1f, 0.1f, 0.15f, 1.0f);

TQuat rot(float deg, const TVec3& axis) { return glm::angleAxis(glm::radians(deg), glm::normalize(axis)); }

Sp<VoObject> cubeObj(const TColor& c, const TVec3& pos, float half = 0.5f)
{
    auto obj = makeSp<VoObject>(VoModel::createCube(TVec3(half), TVec3(0.0f), c));
    obj->setPos(pos);
    return obj;
}

class SceneImage : public votest::GLTest {
protected:
    // Renders the scenes the builder adds, through the window manager, and
    // returns the first drawn frame.
    votest::TFrame render(votest::BuilderWindow::TBuild build, const TColor& bk = K_bk)
    {
        votest::TestApp app(resDir());
        auto win = makeSp<votest::BuilderWindow>(std::move(build));
        win->m_cfg.m_bkColor = bk;
        app.addWindow(win);
        votest::startSurface(TSize(W, H));
        // Window init, scene init, first drawn frame (in which sub-scenes
        // initialise), then a frame with everything drawn.
        votest::runFrames(4);
        votest::TFrame f = votest::readFrame(W, H);
        VoWinMng::getInstance()->releaseWindows();
        return f;
    }
};

} // namespace

TEST_F(SceneImage, LitCube)
{
    votest::TFrame f = render([](votest::BuilderWindow& w) { w.addScene(votest::buildLitCubeScene()); });
    EXPECT_TRUE(votest::matchesRef("cube_lit", f));
    // Independent of the reference: the middle is covered by the orange cube,
    // the corners show the background.
    votest::TRgb mid = votest::pixelAt(f, W / 2, H / 2), corner = votest::pixelAt(f, 2, 2);
    EXPECT_GT(mid.r, 60);
    EXPECT_GT(mid.r, mid.b);
    EXPECT_NEAR(corner.r, 26, 2);
    EXPECT_NEAR(corner.b, 38, 2);
}

TEST_F(SceneImage, TexturedPlane)
{
    votest::TFrame f = render([](votest::BuilderWindow& w) {
        auto scn = makeSp<VoScene>();
        VoMeshData md;
        md.createPlaneXZ(TRect(-1, -1, 1, 1), TRect(0, 0, 1, 1));
        auto model = makeSp<VoModel>(md);
        model->setTexture(makeSp<VoTexture>(votest::makeCheckerImage(64)));
        auto plane = makeSp<VoObject>(model);
        plane->setPos(TVec3(0, 0, -4.2f));
        plane->setQuat(rot(20.0f, TVec3(0, 1, 0)) * rot(90.0f, TVec3(1, 0, 0))); // +y normal turned to +z
        scn->addObj(plane);
        scn->getLights()[0]->pointAt(TVec3(0, 0, -4.2f));
        w.addScene(scn);
    });
    EXPECT_TRUE(votest::matchesRef("plane_textured", f));
}

TEST_F(SceneImage, Fog)
{
    const TColor fogColor(0.6f, 0.65f, 0.7f, 1.0f);
    votest::TFrame f = render(
        [&](votest::BuilderWindow& w) {
            auto scn = makeSp<VoScene>();
            scn->m_cfg.m_fogPara.m_start = 2.0f;
            scn->m_cfg.m_fogPara.m_K_linear = 0.08f;
            scn->m_cfg.m_fogPara.m_color = fogColor;
            for (int i = 0; i < 5; i++) {
                auto c = cubeObj(TColor(0.2f, 0.4f, 1.0f, 1.0f), TVec3(-0.9f + 0.6f * (float)i, 0.0f, -3.0f - 2.5f * (float)i), 0.4f);
                c->setQuat(rot(30.0f, TVec3(1, 1, 0)));
                scn->addObj(c);
            }
            w.addScene(scn);
        },
        fogColor);
    EXPECT_TRUE(votest::matchesRef("fog", f));
}

TEST_F(SceneImage, SpotLight)
{
    votest::TFrame f = render([](votest::BuilderWindow& w) {
        auto scn = makeSp<VoScene>();
        VoMeshData md;
        md.createPlaneXZ(TRect(-3, -3, 3, 3), TRect(0, 0, 1, 1));
        auto wall = makeSp<VoObject>(makeSp<VoModel>(md));
        wall->setPos(TVec3(0, 0, -5));
        wall->setQuat(rot(90.0f, TVec3(1, 0, 0)));
        scn->addObj(wall);
        Sp<VoLight> spot = scn->getLights()[0];
        spot->setPos(TVec3(0.5f, 0.3f, -1.0f));
        spot->pointAt(TVec3(0.8f, 0.2f, -5.0f));
        spot->setSpotPara(0.0f, 12.0f, 18.0f);
        spot->setLightColor(TColor(0.8f, 0.75f, 0.45f, 1.0f));
        spot->getPara().m_mat.m_amb = TColor(0.05f, 0.05f, 0.05f, 1.0f);
        w.addScene(scn);
    });
    EXPECT_TRUE(votest::matchesRef("spot_light", f));
}

// A sub-scene with a viewport of its own in the top-right quarter, drawn
// after the parent into the same frame.
TEST_F(SceneImage, SubSceneViewport)
{
    votest::TFrame f = render([](votest::BuilderWindow& w) {
        auto scn = votest::buildLitCubeScene();
        auto sub = makeSp<VoScene>();
        VoMeshData ball;
        ball.createSphere(0.8f, 16, 24);
        auto model = makeSp<VoModel>(ball);
        model->setMaterial(makeSp<VoMaterial>(TColor(0.2f, 0.9f, 0.3f, 1.0f)));
        auto obj = makeSp<VoObject>(model);
        obj->setPos(TVec3(0, 0, -3));
        sub->addObj(obj);
        sub->onWindowSize(TSize(W / 2, H / 2));
        sub->m_cfg.m_viewRect = TRect(W / 2, H / 2, W, H);
        scn->addSubScn(sub);
        w.addScene(scn);
    });
    EXPECT_TRUE(votest::matchesRef("sub_scene", f));
    // The ball lies in the top-right quarter only (rows counted from the top).
    votest::TRgb ball = votest::pixelAt(f, 3 * W / 4, H / 4);
    votest::TRgb bottomRight = votest::pixelAt(f, 3 * W / 4, 7 * H / 8);
    EXPECT_GT(ball.g, ball.r + 40);
    EXPECT_NEAR(bottomRight.g, 26, 2);
}

// Shared children are drawn once under each parent, with that parent's
// matrix; a grouping node without a model still passes its matrix on.
TEST_F(SceneImage, ObjectTreeWithSharedChildren)
{
    votest::TFrame f = render([](votest::BuilderWindow& w) {
        auto scn = makeSp<VoScene>();
        auto child = cubeObj(TColor(1.0f, 0.2f, 0.2f, 1.0f), TVec3(0.0f, 0.9f, 0.0f), 0.25f);
        auto left = cubeObj(TColor(0.3f, 0.5f, 1.0f, 1.0f), TVec3(-1.3f, -0.3f, -5.0f), 0.4f);
        left->setQuat(rot(-30.0f, TVec3(0, 0, 1)));
        auto group = makeSp<VoObject>(); // no model
        group->setPos(TVec3(1.3f, -0.3f, -5.0f));
        group->setScale(TVec3(1.5f));
        auto right = cubeObj(TColor(0.3f, 1.0f, 0.5f, 1.0f), TVec3(0.0f), 0.3f);
        group->addChildObj(right);
        group->addChildObj(child);
        left->addChildObj(child);
        scn->addObj(left);
        scn->addObj(group);
        w.addScene(scn);
    });
    EXPECT_TRUE(votest::matchesRef("object_tree", f));
}
