// The render records: defaults and colour set-up.
#include <VoRenderAdp.h>

#include <gtest/gtest.h>

namespace {

using namespace Vo3d;

// Non-fatal checks, so one wrong colour reports each channel that differs; EXPECT_FLOAT_EQ allows
// 4 units in the last place for rounding.
void expectColor(const TColor& c, float r, float g, float b, float a)
{
    EXPECT_FLOAT_EQ(c.r, r);
    EXPECT_FLOAT_EQ(c.g, g);
    EXPECT_FLOAT_EQ(c.b, b);
    EXPECT_FLOAT_EQ(c.a, a);
}

TEST(RenderRecords, MaterialDefaults)
{
    const TMaterial m;
    expectColor(m.m_amb, 0.9f, 0.9f, 0.9f, 1.0f);
    expectColor(m.m_dfs, 0.9f, 0.9f, 0.9f, 1.0f);
    expectColor(m.m_spc, 0.5f, 0.5f, 0.5f, 1.0f);
    expectColor(m.m_ems, 0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(m.m_shns, 10.0f);
    EXPECT_FLOAT_EQ(m.m_topAlpha, 1.0f);
}

TEST(RenderRecords, ColourConstructorScalesAlphaToo)
{
    // The second argument scales specular and the third ambient, alpha included: 1 * 0.1 gives an
    // ambient alpha of 0.1. Diffuse takes the colour as it is.
    const TMaterial m(TColor(1, 1, 1, 1), 1.0f, 0.1f);
    expectColor(m.m_amb, 0.1f, 0.1f, 0.1f, 0.1f);
    expectColor(m.m_dfs, 1, 1, 1, 1);
    expectColor(m.m_spc, 1, 1, 1, 1);
    expectColor(m.m_ems, 0, 0, 0, 1);
    EXPECT_FLOAT_EQ(m.m_shns, 10.0f);
}

TEST(RenderRecords, SetColorKeepsEmissiveShininessAndOpacity)
{
    TMaterial m;
    m.m_ems = TColor(0.2f, 0.3f, 0.4f, 0.5f);
    m.m_shns = 42.0f;
    m.m_topAlpha = 0.25f;
    // Values above 1 are kept, not clamped: ambient green is 1.0 * 2 = 2.0 and ambient alpha 0.8 *
    // 2 = 1.6, while specular alpha is 0.8 * 0.5 = 0.4.
    m.setColor(TColor(0.5f, 1.0f, 0.0f, 0.8f), 0.5f, 2.0f);
    expectColor(m.m_amb, 1.0f, 2.0f, 0.0f, 1.6f);
    expectColor(m.m_dfs, 0.5f, 1.0f, 0.0f, 0.8f);
    expectColor(m.m_spc, 0.25f, 0.5f, 0.0f, 0.4f);
    expectColor(m.m_ems, 0.2f, 0.3f, 0.4f, 0.5f);
    EXPECT_FLOAT_EQ(m.m_shns, 42.0f);
    EXPECT_FLOAT_EQ(m.m_topAlpha, 0.25f);
}

TEST(RenderRecords, LightAndFogDefaults)
{
    const TLight l;
    EXPECT_TRUE(l.m_isPara);
    // No cosine reaches -2, so the default lies below that of any real angle.
    EXPECT_FLOAT_EQ(l.m_cosConeAngle, -2.0f);
    EXPECT_FLOAT_EQ(l.m_cosCutOff, -2.0f);
    EXPECT_FLOAT_EQ(l.m_Kd2, 0.0f);
    // A light's material differs from a plain TMaterial: ambient is 0.1 instead of 0.9, and its
    // alpha is scaled too.
    expectColor(l.m_mat.m_amb, 0.1f, 0.1f, 0.1f, 0.1f);
    expectColor(l.m_mat.m_dfs, 1, 1, 1, 1);
    expectColor(l.m_mat.m_spc, 1, 1, 1, 1);
    expectColor(l.m_mat.m_ems, 0, 0, 0, 1);

    const TFogPara f;
    EXPECT_FLOAT_EQ(f.m_start, 0.0f);
    EXPECT_FLOAT_EQ(f.m_K_linear, 0.0f);
    EXPECT_FLOAT_EQ(f.m_K_exp, 0.0f);
    expectColor(f.m_color, 0.7f, 0.7f, 0.7f, 1.0f);

    const CRenderAdp::TRenderMatrix rm;
    EXPECT_EQ(rm.m_matModel, TMat4(1.0f));
    EXPECT_EQ(rm.m_matView, TMat4(1.0f));
    EXPECT_EQ(rm.m_matProj, TMat4(1.0f));
}

} // namespace
