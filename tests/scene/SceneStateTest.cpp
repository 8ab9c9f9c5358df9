// Scene, text and material state without a graphics context: the engine is
// not started in this executable, so scenes must not draw or initialise.
#include <LogCapture.h>
#include <Vo3d.h>

#include <gtest/gtest.h>

using namespace Vo3d;

namespace {

// Exposes the protected state a test needs to look at.
class ProbeScene : public VoScene {
public:
    int m_initCalls = 0;
    const TRect& viewRect() const { return m_cfg.m_viewRect; }
    // Objects passed to addObj become children of this root, so its child list shows what the
    // scene holds.
    const VoObject& root() const { return m_rootObj; }
    size_t textCount() const { return m_texts.size(); }
    size_t subScnCount() const { return m_subScns.size(); }
    Sp<VoTexture> targetTex() const { return m_pTargetTex; }

protected:
    // Counts only and leaves out the base call, so a test can tell whether a draw triggered
    // initialisation.
    void onInit() override { m_initCalls++; }
};

} // namespace

TEST(VoScene, NewScene)
{
    ProbeScene scn;
    ASSERT_EQ(scn.getLights().size(), 1u);
    EXPECT_EQ(scn.getLights()[0]->getLightId(), 0);
    // The new light's direction is (-1, -1, -1) normalised, and 1/sqrt(3) is about 0.57735.
    EXPECT_NEAR(scn.getLights()[0]->getDir().x, -0.57735f, 1e-5f);
    ASSERT_NE(scn.getCamera(), nullptr);
    EXPECT_EQ(scn.getCamera()->getViewMat(), TMat4(1.0f));
    EXPECT_EQ(scn.getCamera()->getProjMat(), TMat4(1.0f));
    EXPECT_EQ(scn.getCamera()->getPos(), TVec3(0.0f));
    EXPECT_EQ(scn.viewRect(), TRect(0, 0, 0, 0));
    EXPECT_EQ(scn.getFrameCount(), 0u);
    EXPECT_FALSE(scn.hasInit());
    EXPECT_FLOAT_EQ(scn.m_cfg.m_camCfg.m_FOV, 50.0f);
    TFogPara dfltFog;
    EXPECT_EQ(scn.m_cfg.m_fogPara.m_color, dfltFog.m_color);
    EXPECT_EQ(scn.m_cfg.m_fogPara.m_K_exp, dfltFog.m_K_exp);
    EXPECT_EQ(scn.root().getChildObjs().size(), 0u);
    EXPECT_EQ(scn.root().getModel(), nullptr);
}

TEST(VoScene, WindowSizeSetsViewportAndProjection)
{
    votest::LogCapture log;
    ProbeScene scn;
    scn.onWindowSize(TSize(800, 480));
    // The capture starts before the scene is built, so the exact comparison also shows that
    // constructing a scene logs nothing. A whole number is printed without decimals.
    EXPECT_EQ(log.text(), "ctl:INFO:VoScene::onWindowSize() [800x480]\n");
    EXPECT_EQ(scn.viewRect(), TRect(0, 0, 800, 480));
    VoCamera ref;
    ref.setFrustum(TSize(800, 480), VoCamera::TCfg());
    EXPECT_EQ(scn.getCamera()->getProjMat(), ref.getProjMat());
    // The default field of view of 50 degrees spans the width, so this entry is 1/tan(25 degrees),
    // about 2.1445, whatever the height.
    EXPECT_NEAR(scn.getCamera()->getProjMat()[0][0], 2.144507f, 1e-5f);

    // The scene's own camera configuration is used.
    scn.m_cfg.m_camCfg.m_FOV = 90.0f;
    // A fractional width must survive into the log text. With 90 degrees the horizontal scale is
    // 1/tan(45 degrees) = 1, which the default of 50 degrees would not give.
    scn.onWindowSize(TSize(640.5f, 100));
    EXPECT_TRUE(log.has("VoScene::onWindowSize() [640.5x100]"));
    EXPECT_NEAR(scn.getCamera()->getProjMat()[0][0], 1.0f, 1e-5f);
}

TEST(VoScene, SubScenesAreNotToldWindowSizes)
{
    ProbeScene parent;
    auto sub = makeSp<ProbeScene>();
    parent.addSubScn(sub);
    parent.onWindowSize(TSize(320, 200));
    // The parent does not pass its size on, so a sub-scene keeps an empty viewport and an identity
    // projection until its own onWindowSize is called.
    EXPECT_EQ(sub->viewRect(), TRect(0, 0, 0, 0));
    EXPECT_EQ(sub->getCamera()->getProjMat(), TMat4(1.0f));
    EXPECT_EQ(parent.subScnCount(), 1u);
}

TEST(VoScene, UpdateCallsCallbackEvenWhileEngineDisabled)
{
    // The engine is one shared instance, so a test in this executable that left it enabled would
    // invalidate what follows. The assertion stops here in that case.
    ASSERT_FALSE(VoEng::getInstance()->isEnabled());
    ProbeScene scn;
    scn.onUpdate(0.5); // no callback: nothing happens
    std::vector<float> seen;
    scn.setOnUpdatCallBack([&](float dt) { seen.push_back(dt); });
    scn.onUpdate(0.25);
    scn.onUpdate(1.0 / 3.0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], 0.25f);
    // onUpdate takes a double but the callback receives a float. 0.25 converts exactly, while 1/3
    // is rounded, so the expected value needs the same cast for an exact comparison.
    EXPECT_EQ(seen[1], (float)(1.0 / 3.0));
    // Updates alone do not advance the frame count.
    EXPECT_EQ(scn.getFrameCount(), 0u);
    // A null callback removes the earlier one, so the third update must leave the two recorded
    // values as they are.
    scn.setOnUpdatCallBack(nullptr);
    scn.onUpdate(2.0);
    EXPECT_EQ(seen.size(), 2u);
}

TEST(VoScene, DrawWhileEngineDisabledDoesNothing)
{
    ASSERT_FALSE(VoEng::getInstance()->isEnabled());
    ProbeScene scn;
    scn.addObj(makeSp<VoObject>());
    scn.onDraw();
    // The second draw catches an initialisation that is merely put off by one call.
    scn.onDraw();
    EXPECT_EQ(scn.m_initCalls, 0);
    EXPECT_FALSE(scn.hasInit());
    EXPECT_EQ(scn.getFrameCount(), 0u);
}

TEST(VoScene, ListsAndClearObjs)
{
    ProbeScene scn;
    auto a = makeSp<VoObject>();
    auto b = makeSp<VoObject>();
    scn.addObj(a);
    scn.addObj(b);
    scn.addLight(makeSp<VoLight>(1));
    scn.addText(makeSp<VoText>());
    scn.addSubScn(makeSp<VoScene>());
    auto tex = makeSp<VoTexture>();
    // One entry of each kind is added so that clearObjs can be shown to touch the root's children
    // and nothing else.
    scn.setTargetTexture(tex);
    ASSERT_EQ(scn.root().getChildObjs().size(), 2u);
    EXPECT_EQ(scn.root().getChildObjs()[0], a);
    EXPECT_EQ(scn.root().getChildObjs()[1], b);

    scn.clearObjs();
    EXPECT_EQ(scn.root().getChildObjs().size(), 0u);
    // Two lights are left: the one the constructor made and the one added above.
    EXPECT_EQ(scn.getLights().size(), 2u);
    EXPECT_EQ(scn.textCount(), 1u);
    EXPECT_EQ(scn.subScnCount(), 1u);
    EXPECT_EQ(scn.targetTex(), tex);

    // The light list is mutable: the constructor's light can be removed.
    scn.getLights().clear();
    EXPECT_EQ(scn.getLights().size(), 0u);
}

TEST(VoText, Constructors)
{
    VoText t;
    EXPECT_EQ(t.m_sText, "");
    EXPECT_EQ(t.m_color, TColor(1, 1, 1, 1));
    EXPECT_EQ(t.m_pos, TVec2(0, 0));
    EXPECT_EQ(t.m_fontSize, 0);
    EXPECT_EQ(t.m_pFont, nullptr);

    auto font = makeSp<VoText::TFont>();
    font->m_sName = "mono";
    VoText t2("hello", TVec2(3, 4), TColor(1, 0, 0, 1), 12, font);
    EXPECT_EQ(t2.m_sText, "hello");
    EXPECT_EQ(t2.m_pos, TVec2(3, 4));
    EXPECT_EQ(t2.m_color, TColor(1, 0, 0, 1));
    EXPECT_EQ(t2.m_fontSize, 12);
    EXPECT_EQ(t2.m_pFont, font);
    t2.onDraw(); // the text hook draws nothing and needs no context

    EXPECT_EQ(VoText::getAvailableFonts().size(), 0u);
    // Equal addresses mean that each call returns a reference to the same list and not a fresh
    // copy.
    EXPECT_EQ(&VoText::getAvailableFonts(), &VoText::getAvailableFonts());
}

TEST(VoMaterial, ColourConstructor)
{
    VoMaterial m(TColor(1, 0.5f, 0, 1));
    EXPECT_EQ(m.m_dfs, TColor(1, 0.5f, 0, 1));
    // Specular is 0.4 times the given colour and ambient 0.1 times, alpha included. Green 0.5
    // therefore gives 0.2 and 0.05, and alpha 1 gives 0.4 and 0.1.
    EXPECT_NEAR(m.m_spc.r, 0.4f, 1e-6f);
    EXPECT_NEAR(m.m_spc.g, 0.2f, 1e-6f);
    EXPECT_NEAR(m.m_spc.b, 0.0f, 1e-6f);
    EXPECT_NEAR(m.m_spc.a, 0.4f, 1e-6f);
    EXPECT_NEAR(m.m_amb.r, 0.1f, 1e-6f);
    EXPECT_NEAR(m.m_amb.g, 0.05f, 1e-6f);
    EXPECT_NEAR(m.m_amb.b, 0.0f, 1e-6f);
    EXPECT_NEAR(m.m_amb.a, 0.1f, 1e-6f);
    // Emission does not follow the given colour: it stays black with full alpha.
    EXPECT_EQ(m.m_ems, TColor(0, 0, 0, 1));
    EXPECT_EQ(m.m_shns, 10.0f);
    EXPECT_EQ(m.m_topAlpha, 1.0f);
    EXPECT_EQ(m.m_sName, "");

    VoMaterial d;
    TMaterial base;
    // Without a colour the material keeps the defaults of TMaterial, so nothing is scaled from the
    // diffuse part.
    EXPECT_EQ(d.m_dfs, base.m_dfs);
    EXPECT_EQ(d.m_amb, base.m_amb);
    d.draw(); // no render adapter: nothing is applied
}

// Resources made before the engine starts hold no device object and draw nothing.
TEST(VoModel, ResourcesWithoutEngine)
{
    // Everything below relies on there being no render adapter when the resources are made.
    ASSERT_EQ(VoEng::getInstance()->getCurRenderAdp(), nullptr);
    VoMeshData md;
    md.m_sName = "box";
    md.createCube(TVec3(0.5f), TVec3(0.0f));
    VoMesh mesh(md);
    EXPECT_EQ(mesh.m_renderAdp, nullptr);
    // The name travels from the mesh data to the mesh even though no device object is created.
    EXPECT_EQ(mesh.name, "box");
    mesh.draw();

    VoTexture tex;
    EXPECT_EQ(tex.m_pRenderAdp, nullptr);
    EXPECT_FALSE(tex.isValid());
    // Supplying pixels makes no difference here: without an adapter the texture still gets no
    // device object.
    VoTexture texImg(VoImg(TSize(2, 2)));
    EXPECT_EQ(texImg.m_pRenderAdp, nullptr);
    tex.draw();

    auto model = VoModel::createCube(TVec3(0.5f), TVec3(0.0f), TColor(1, 0, 0, 1));
    ASSERT_NE(model->getMesh(), nullptr);
    EXPECT_EQ(model->getMesh()->m_renderAdp, nullptr);
    ASSERT_NE(model->getMaterial(), nullptr);
    EXPECT_EQ(model->getMaterial()->m_dfs, TColor(1, 0, 0, 1));
    // No texture was given to createCube, yet the model holds a texture object, so callers get a
    // non-null pointer.
    ASSERT_NE(model->getTexture(), nullptr);
    EXPECT_EQ(model->getName(), "");
    // The draw reaches a mesh, texture and material that have no device side, and must return
    // without touching a context.
    model->draw();
}

TEST(VoModel, ConstructorsAndChildren)
{
    VoModel m;
    // A default model fills all three slots with objects, so null appears only when a caller sets
    // it, as at the end of this test.
    EXPECT_NE(m.getMesh(), nullptr);
    EXPECT_NE(m.getMaterial(), nullptr);
    EXPECT_NE(m.getTexture(), nullptr);
    EXPECT_EQ(m.getChildModels().size(), 0u);

    auto mesh = makeSp<const VoMesh>();
    auto tex = makeSp<const VoTexture>();
    auto mat = makeSp<const VoMaterial>(TColor(0, 1, 0, 1));
    VoModel m3(mesh, tex, mat);
    // The pointers themselves are compared: the model shares the resources it is given and does
    // not copy them.
    EXPECT_EQ(m3.getMesh(), mesh);
    EXPECT_EQ(m3.getTexture(), tex);
    EXPECT_EQ(m3.getMaterial(), mat);

    VoModel m1(mesh);
    EXPECT_EQ(m1.getMesh(), mesh);
    // Leaving out the material still yields a default one and not null.
    EXPECT_NE(m1.getMaterial(), nullptr);

    auto c0 = makeSp<const VoModel>();
    auto c1 = makeSp<const VoModel>();
    m.addChildModel(c0);
    m.addChildModel(c1);
    ASSERT_EQ(m.getChildModels().size(), 2u);
    EXPECT_EQ(m.getChildModels()[0], c0);
    EXPECT_EQ(m.getChildModels()[1], c1);

    m.setMaterial(nullptr);
    m.setTexture(nullptr);
    // All three are cleared before the draw, so the draw must check each pointer before using it.
    m.setMesh(nullptr);
    EXPECT_EQ(m.getMaterial(), nullptr);
    m.draw(); // empty members are skipped
}
