// Whole frames with text and with a scene drawn into a texture, compared with
// the references in tests/scene/ref/ (ImageRef.h: tolerance, regeneration).
// Glyphs sit on whole pixels and the atlas is sampled without filtering, so
// llvmpipe and softpipe give the same text.
#include "TextTestKit.h"

#include <GLTest.h>

#include <glm/gtc/quaternion.hpp>

using namespace Vo3d;

namespace {

constexpr int W = 256;
constexpr int H = 160;
const TColor K_bk(0.1f, 0.1f, 0.15f, 1.0f);
const votest::TRgb K_yellow{255, 230, 0}, K_cyan{0, 230, 255};

class TextImage : public votest::GLTest {
protected:
    votest::TFrame render(votest::BuilderWindow::TBuild build)
    {
        return votest::renderFrame(resDir(), W, H, std::move(build), K_bk);
    }
};

Sp<VoText> text(const std::string& s, TVec2 pos, TColor c, int px, Sp<const VoText::TFont> f)
{
    return makeSp<VoText>(s, pos, c, px, std::move(f));
}

// Two sizes and colours in DejaVu Sans over a lit cube: the text covers the
// cube (no depth test) and keeps its colour (no light, no fog).
TEST_F(TextImage, TrueTypeTwoSizesAndColours)
{
    votest::TFrame f = render([](votest::BuilderWindow& w) {
        Sp<VoScene> scn = votest::buildLitCubeScene();
        scn->m_cfg.m_fogPara.m_K_linear = 0.5f; // fog would tint lit geometry, not text
        scn->addText(text("VoEng 42", TVec2(12, 110), TColor(1, 0.9f, 0, 1), 36, votest::dejaVu()));
        scn->addText(text("small cyan text, over the cube", TVec2(12, 70), TColor(0, 0.9f, 1, 1), 14,
                          votest::dejaVu()));
        w.addScene(scn);
    });
    EXPECT_TRUE(votest::matchesRef("text_truetype", f));
    // Rows from the top: the big line spans about y 20..50, the small one 80..92.
    EXPECT_GT(votest::countNear(f, 10, 15, 180, 40, K_yellow, 10), 150);
    EXPECT_GT(votest::countNear(f, 10, 76, 240, 20, K_cyan, 90), 60); // thin strokes: mostly edge pixels
    EXPECT_EQ(votest::countNear(f, 0, 100, W, 60, K_yellow, 10), 0);
}

// The built-in font needs no file: strokes at 1 and 2 pixels per unit,
// half-transparent text blended over the background.
TEST_F(TextImage, BuiltinFont)
{
    votest::TFrame f = render([](votest::BuilderWindow& w) {
        auto scn = makeSp<VoScene>();
        auto none = makeSp<VoText::TFont>();
        scn->addText(text("BUILT-IN 0123", TVec2(10, 120), TColor(1, 0.9f, 0, 1), 24, none));
        scn->addText(text("small: !?{}~\nsecond line", TVec2(10, 70), TColor(0, 0.9f, 1, 1), 12, none));
        scn->addText(text("half", TVec2(10, 20), TColor(1, 1, 1, 0.5f), 24, none));
        w.addScene(scn);
    });
    EXPECT_TRUE(votest::matchesRef("text_builtin", f));
    EXPECT_GT(votest::countNear(f, 8, 20, 200, 24, K_yellow, 10), 100);
    EXPECT_GT(votest::countNear(f, 8, 76, 100, 30, K_cyan, 10), 40);
    // 50% white over (26, 26, 38).
    EXPECT_GT(votest::countNear(f, 8, 120, 60, 24, votest::TRgb{140, 140, 146}, 3), 20);
}

// Latin with accents, Greek, Cyrillic, a character DejaVu Sans lacks (its
// missing-glyph box) and a bad byte (U+FFFD), on two lines.
TEST_F(TextImage, NonAsciiText)
{
    votest::TFrame f = render([](votest::BuilderWindow& w) {
        auto scn = makeSp<VoScene>();
        scn->addText(text("Gr\xC3\xBC\xC3\x9F" "e \xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1\n"
                          "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 \xE4\xB8\xAD \xFF",
                          TVec2(10, 110), TColor(1, 1, 1, 1), 28, votest::dejaVu()));
        w.addScene(scn);
    });
    EXPECT_TRUE(votest::matchesRef("text_utf8", f));
    EXPECT_GT(votest::countNear(f, 5, 20, 240, 80, votest::TRgb{255, 255, 255}, 20), 300);
}

// A cube with a label at its centre's projection, and a label behind the
// camera that does not show.
class LabelScene : public VoScene {
public:
    void onDraw() override
    {
        VoScene::onDraw();
        if (!hasInit())
            return;
        m_pCamera->drawText("cube", TColor(1, 0.9f, 0, 1), TVec3(1.2f, 0.4f, -5.0f));
        m_pCamera->drawText("behind", TColor(0, 0.9f, 1, 1), TVec3(0.0f, 0.0f, 5.0f));
    }

protected:
    void onInit() override
    {
        auto cube = makeSp<VoObject>(VoModel::createCube(TVec3(0.4f), TVec3(0.0f), TColor(0.3f, 0.5f, 0.9f, 1)));
        cube->setPos(TVec3(1.2f, 0.4f, -5.0f));
        addObj(cube);
    }
};

TEST_F(TextImage, LabelAtAProjectedPoint)
{
    SpAry<const VoText::TFont>& fonts = VoText::getAvailableFonts();
    fonts.clear();
    fonts.add(votest::dejaVu(18));
    votest::TFrame f = render([](votest::BuilderWindow& w) { w.addScene(makeSp<LabelScene>()); });
    fonts.clear();
    EXPECT_TRUE(votest::matchesRef("text_label", f));
    // (1.2, 0.4, -5) projects to about (191, 58) from the top-left; the
    // label's baseline starts there and its letters rise above it.
    EXPECT_GT(votest::countNear(f, 188, 40, 50, 20, K_yellow, 10), 30);
    EXPECT_EQ(votest::countNear(f, 0, 0, 186, H, K_yellow, 10), 0);
    EXPECT_EQ(votest::countNear(f, 0, 0, W, H, K_cyan, 10), 0);
}

// A 128 x 96 target scene (an orange sphere, a light, a line of text) shown
// on every face of a turning cube in the window scene, in the same frame.
class ScreenScene : public VoScene {
protected:
    void onInit() override
    {
        m_cfg.m_targetBkColor = TColor(0.9f, 0.9f, 0.95f, 1.0f);
        VoMeshData sphere;
        sphere.createSphere(1.0f, 16, 24);
        auto model = makeSp<VoModel>(sphere);
        model->setMaterial(makeSp<VoMaterial>(TColor(1.0f, 0.5f, 0.1f, 1.0f)));
        auto obj = makeSp<VoObject>(model);
        obj->setPos(TVec3(0, 0, -4));
        addObj(obj);
        addText(text("TV", TVec2(6, 76), TColor(0, 0, 0, 1), 16, votest::dejaVu()));
    }
};

TEST_F(TextImage, CubeShowingATargetScene)
{
    votest::TFrame f = render([](votest::BuilderWindow& w) {
        auto scn = makeSp<VoScene>();
        auto screen = makeSp<ScreenScene>();
        auto tex = makeSp<VoTexture>(TSize(128, 96));
        screen->setTargetTexture(tex);
        scn->addSubScn(screen);
        auto model = makeSp<VoModel>(votest::makeTexturedCube(0.8f));
        model->setMaterial(makeSp<VoMaterial>(TColor(1, 1, 1, 1)));
        model->setTexture(tex);
        auto cube = makeSp<VoObject>(model);
        cube->setPos(TVec3(0, 0, -4));
        cube->setQuat(glm::angleAxis(glm::radians(30.0f), TVec3(0, 1, 0)) *
                      glm::angleAxis(glm::radians(20.0f), TVec3(1, 0, 0)));
        scn->addObj(cube);
        scn->getLights()[0]->getPara().m_mat.m_amb = TColor(0.6f, 0.6f, 0.6f, 1);
        w.addScene(scn);
    });
    EXPECT_TRUE(votest::matchesRef("target_cube", f));
    // The front face shows the orange sphere; the corners the window
    // background.
    int orange = 0;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            const votest::TRgb p = votest::pixelAt(f, x, y);
            orange += p.r > p.b + 80 ? 1 : 0;
        }
    EXPECT_GT(orange, 2000);
    votest::TRgb corner = votest::pixelAt(f, 2, 2);
    EXPECT_NEAR(corner.r, 26, 2);
}

} // namespace
