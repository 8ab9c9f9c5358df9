// Pixels drawn by the reference shaders through the standard adapter: a lit,
// textured mesh, spot lights, fog and opacity, checked at known pixels.
//
// Set-up: identity projection, so eye coordinates are clip coordinates; a
// quad at eye depth z = -0.5 covers the middle half of the 256 x 256 surface
// (pixels 64..191), facing the viewer (normal +z). Its 4 x 4 texture is red
// in the left half and green in the right half; pixels at a quarter and
// three quarters of its width sample pure texels.
#include "RenderTestUtil.h"

#include <cmath>

namespace {

using namespace Vo3d;
using votest::Rgba;

constexpr int K_tol = 2;

class PixelTest : public rtest::EngineTest {
protected:
    void SetUp() override
    {
        rtest::EngineTest::SetUp();
        VoImg img(TSize(4, 4));
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 4; x++)
                img.setPx(TPos((float)x, (float)y), x < 2 ? VoImg::TPixel(255, 0, 0, 255) : VoImg::TPixel(0, 255, 0, 255));
        m_tex = adp->createTextureAdp(img);
        m_quad = adp->createMeshAdp(rtest::makeQuad(-0.5f, -0.5f, 0.5f, 0.5f, -0.5f));
        // Ambient 0.2 and diffuse 0.6 of white, no specular, no emission.
        m_mat.m_amb = TColor(0.2f, 0.2f, 0.2f, 1.0f);
        m_mat.m_dfs = TColor(0.6f, 0.6f, 0.6f, 1.0f);
        m_mat.m_spc = TColor(0, 0, 0, 1);
        m_mat.m_ems = TColor(0, 0, 0, 1);
        m_light.m_mat.setColor(TColor(1, 1, 1, 1), 0.0f, 1.0f);
    }
    void draw(int lightNum = 1)
    {
        eng->clearScreen(m_bg);
        adp->applyMaterial(m_mat);
        CRenderAdp::TRenderMatrix rm;
        adp->applyMatrix(rm);
        adp->setFog(m_fog);
        adp->setLight(m_light, m_lightPos, m_lightDir, 0, lightNum);
        m_tex->render();
        m_quad->render();
    }
    // Eye-space point of the quad seen at pixel (px, py).
    static TVec3 ecAt(int px, int py) { return TVec3(((float)px + 0.5f) / 128.0f - 1.0f, ((float)py + 0.5f) / 128.0f - 1.0f, -0.5f); }
    static uint8_t byte(float f) { return (uint8_t)std::lround(std::fmin(std::fmax(f, 0.0f), 1.0f) * 255.0f); }
    static Rgba red(float k) { return {byte(k), 0, 0, 255}; }
    static Rgba green(float k) { return {0, byte(k), 0, 255}; }

    Sp<CRenderAdp::CTexAdp> m_tex;
    Sp<CRenderAdp::CMeshAdp> m_quad;
    TMaterial m_mat;
    TLight m_light;
    TFogPara m_fog;
    TVec3 m_lightPos = TVec3(0, 0, 0);
    TVec3 m_lightDir = TVec3(0, 0, -1);
    TColor m_bg = TColor(0, 0, 1, 1);
};

TEST_F(PixelTest, ParallelLightOnTexturedQuad)
{
    const float c60 = 0.5f, s60 = std::sqrt(3.0f) / 2.0f;
    struct Case {
        TVec3 dir;
        float k; // ambient + diffuse * cos
    } cases[] = {
        {TVec3(0, 0, -1), 0.2f + 0.6f},                // straight on
        {TVec3(s60, 0, -c60), 0.2f + 0.6f * c60},      // 60 degrees off
        {TVec3(0, 0, 1), 0.2f},                        // from behind: ambient only
        {TVec3(0, 0, -5), 0.8f},                       // direction need not be unit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dir " << c.dir.x << "," << c.dir.y << "," << c.dir.z);
        m_lightDir = c.dir;
        draw();
        EXPECT_TRUE(votest::colorNear(readPixel(96, 128), red(c.k), K_tol));
        EXPECT_TRUE(votest::colorNear(readPixel(160, 100), green(c.k), K_tol));
        EXPECT_TRUE(votest::colorNear(readPixel(20, 20), {0, 0, 255, 255}, 0)); // outside the quad
    }
}

TEST_F(PixelTest, NoLightsLeavesTheEmissiveColour)
{
    m_mat.m_ems = TColor(0.5f, 0.5f, 0.5f, 1.0f);
    draw(0);
    EXPECT_TRUE(votest::colorNear(readPixel(96, 128), red(0.5f), K_tol));
    EXPECT_TRUE(votest::colorNear(readPixel(160, 128), green(0.5f), K_tol));
}

TEST_F(PixelTest, SpecularHighlightIsNotTinted)
{
    m_mat.m_spc = TColor(1, 1, 1, 1);
    m_mat.m_shns = 0.0f; // exponent 1
    m_light.m_mat.setColor(TColor(1, 1, 1, 1), 1.0f, 1.0f);
    m_lightPos = TVec3(ecAt(96, 128).x, ecAt(96, 128).y, 0);
    m_light.m_isPara = false;
    draw();
    // N, L and V nearly coincide: strong untinted specular on top of the red texel.
    const Rgba c = readPixel(96, 128);
    EXPECT_GE(c.g, 200) << c;
    EXPECT_GE(c.b, 200) << c;
}

TEST_F(PixelTest, SpotLightFallsOffBetweenConeAndCutOff)
{
    // A spot beside the eye looking down -z: its axis meets the quad at pixel
    // column 96 (red texels). For a point P the cosine to the axis and the
    // cosine of incidence are both 0.5 / |P - light|.
    m_lightPos = TVec3(ecAt(96, 128).x, 0, 0);
    m_light.m_isPara = false;
    m_light.m_cosConeAngle = 0.98f;
    m_light.m_cosCutOff = 0.9f;
    m_mat.m_amb = TColor(0, 0, 0, 1);
    m_mat.m_dfs = TColor(1, 1, 1, 1);
    auto cosAt = [this](int px, int py) { return 0.5f / glm::length(ecAt(px, py) - m_lightPos); };
    draw();
    EXPECT_TRUE(votest::colorNear(readPixel(96, 128), red(cosAt(96, 128)), K_tol)); // inside the cone
    ASSERT_LT(cosAt(96, 168), 0.9f);
    EXPECT_TRUE(votest::colorNear(readPixel(96, 168), {0, 0, 0, 255}, K_tol)); // beyond the cut-off
    ASSERT_GT(cosAt(96, 148), 0.9f);
    ASSERT_LT(cosAt(96, 148), 0.98f);
    const Rgba mid = readPixel(96, 148); // in between: dimmer, not dark
    EXPECT_GT(mid.r, 40) << mid;
    EXPECT_LT(mid.r, byte(cosAt(96, 148)) - 20) << mid;

    // Attenuation 1 / (1 + Kd2 d^2).
    m_light.m_Kd2 = 4.0f;
    draw();
    const float d = glm::length(ecAt(96, 128) - m_lightPos);
    EXPECT_TRUE(votest::colorNear(readPixel(96, 128), red(cosAt(96, 128) / (1.0f + 4.0f * d * d)), K_tol));
}

TEST_F(PixelTest, FogBlendsTowardsTheFogColour)
{
    m_fog.m_color = TColor(1, 1, 1, 1);
    const float d = glm::length(ecAt(96, 128)); // eye distance of the pixel
    struct Case {
        float start, kLin, kExp, clear; // clear: share of the lit colour
    } cases[] = {
        {0.0f, 0.0f, 0.0f, 1.0f},
        {0.0f, 1.0f, 0.0f, 1.0f - d},
        {0.25f, 1.0f, 0.0f, 1.0f - (d - 0.25f)},
        {0.0f, 0.0f, 2.0f, std::exp(-2.0f * d)},
        {0.1f, 0.5f, 1.0f, (1.0f - 0.5f * (d - 0.1f)) * std::exp(-(d - 0.1f))},
        {0.0f, 4.0f, 0.0f, 0.0f}, // fully fogged
        {1.0f, 1.0f, 1.0f, 1.0f}, // starts beyond the quad
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.kLin << " " << c.kExp);
        m_fog.m_start = c.start;
        m_fog.m_K_linear = c.kLin;
        m_fog.m_K_exp = c.kExp;
        draw();
        const float lit = 0.8f;
        const Rgba want = {byte(lit * c.clear + (1.0f - c.clear)), byte(1.0f - c.clear), byte(1.0f - c.clear), 255};
        EXPECT_TRUE(votest::colorNear(readPixel(96, 128), want, K_tol));
    }
}

TEST_F(PixelTest, OpacityBlendsWithWhatIsDrawn)
{
    m_mat.m_topAlpha = 0.5f;
    draw();
    // 0.5 x lit red over the blue background.
    EXPECT_TRUE(votest::colorNear(readPixel(96, 128), {byte(0.4f), 0, byte(0.5f), byte(0.5f * 0.5f + 0.5f)}, K_tol));
}

TEST_F(PixelTest, WrapModeOfTheTexture)
{
    // u runs from 0 to 2 across the quad: pixel 143 samples u ~ 1.24, which
    // wraps to the red side with repeat and stays on the green edge with clamp.
    TMeshData m = rtest::makeQuad(-0.5f, -0.5f, 0.5f, 0.5f, -0.5f);
    m.m_texCords.getAry() = {TVec2(0, 0), TVec2(2, 0), TVec2(0, 1), TVec2(2, 1)};
    m_quad = adp->createMeshAdp(m);
    draw();
    EXPECT_TRUE(votest::colorNear(readPixel(143, 128), red(0.8f), K_tol));
    auto tex = std::dynamic_pointer_cast<CTexAdpStd>(m_tex);
    ASSERT_NE(tex, nullptr);
    tex->setTexRepeat(false);
    draw();
    EXPECT_TRUE(votest::colorNear(readPixel(143, 128), green(0.8f), K_tol));
}

} // namespace
