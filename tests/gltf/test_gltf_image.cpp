// glTF files drawn on the real driver: textures the right way round with
// their wrap modes, node transforms through the whole tree, strips, fans
// and 8-bit indices, alpha modes; read() makes no GL call and build()
// leaves the GL error flag clear (GLTest checks after every test).
#include "GLRecorder.h"
#include "GLTest.h"
#include "GltfTestFiles.h"
#include "LogCapture.h"
#include "PlaneShot.h"
#include "VoGltfWriter.h"

#include "ctl/ctlFileIn.h"

#include <core/VoRenderAdpStd.h>

#include <GLES2/gl2.h>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Vo3d;
using namespace voasset;
using std::string;
using std::vector;
using votest::Rgba;

namespace {

const int W = 128, H = 128;
const float K_depth = 3.0f;
const Rgba K_bkPx = {51, 51, 153, 255};
const Rgba K_red = {255, 0, 0, 255}, K_green = {0, 255, 0, 255}, K_blue = {0, 0, 255, 255},
           K_white = {255, 255, 255, 255};

// An RGBA picture as PNG bytes (rows top first).
vector<uint8_t> pngOf(int w, int h, const vector<Rgba>& px)
{
    VoImg img(TSize((float)w, (float)h));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const Rgba& c = px[(size_t)(y * w + x)];
            img.setPx(TPos((float)x, (float)y), VoImg::TPixel(c.r, c.g, c.b, c.a));
        }
    const string sFile = votest::gltfOutPath("gltf_img_pic.png");
    EXPECT_TRUE(img.saveFile(sFile));
    vector<uint8_t> bytes;
    EXPECT_EQ(ctl::readWholeFile(sFile, bytes), ctl::TE_fileRead::OK);
    return bytes;
}

// An unlit material: its colour (times the texture) shows as it is.
voasset::TMaterial unlit(float r, float g, float b, float a = 1.0f, int texture = -1)
{
    voasset::TMaterial m;
    m.m_baseColor[0] = r, m.m_baseColor[1] = g, m.m_baseColor[2] = b, m.m_baseColor[3] = a;
    m.m_isUnlit = true;
    m.m_baseColorTex.m_texture = texture;
    return m;
}

// A square facing +z from (x0, y0) to (x0 + s, y0 + s); texture coordinates
// (0, 0) at its top left, (uMax, 1) at its bottom right; U8 indices.
voasset::TPrimitive square(CGltfWriter& w, float x0, float y0, float s, int material, float uMax = 1.0f)
{
    voasset::TPrimitive p;
    p.m_attributes["POSITION"] = w.addFloats({x0, y0 + s, 0, x0 + s, y0 + s, 0, x0 + s, y0, 0, x0, y0, 0}, EType::Vec3);
    p.m_attributes["TEXCOORD_0"] = w.addFloats({0, 0, uMax, 0, uMax, 1, 0, 1}, EType::Vec2);
    p.m_indices = w.addIndices({0, 3, 2, 0, 2, 1}, EComp::U8);
    p.m_material = material;
    return p;
}

int meshNode(CGltfWriter& w, const vector<TPrimitive>& prims)
{
    voasset::TNode n;
    n.m_mesh = w.addMesh("m", prims);
    return w.addNode(n);
}

class GltfImage : public votest::GLTest {
protected:
    // Draws the file's scene at z = -K_depth and keeps the frame's pixels;
    // returns what loadFile returned. The windows stay until the next
    // render or the end of the test (pRootOut: the root, to query its
    // device objects).
    bool render(const string& sFile, Sp<VoObject>* pRootOut = nullptr)
    {
        bool isOK = false;
        m_shot.draw([&](VoScene& scn) {
            VoGltf g;
            isOK = g.loadFile(sFile);
            if (Sp<VoObject> pRoot = g.getRoot()) {
                pRoot->setPos(TVec3(0.0f, 0.0f, -K_depth));
                scn.addObj(pRoot);
                if (pRootOut)
                    *pRootOut = pRoot;
            }
        });
        return isOK;
    }
    void TearDown() override
    {
        m_shot.release();
        votest::GLTest::TearDown();
    }
    Rgba at(float x, float y) const { return m_shot.at(x, y); }
    string write(const string& sName, const CGltfWriter& w)
    {
        return votest::writeGltfTestFile("gltf_img_" + sName + ".glb", w.toGlb());
    }

    votest::PlaneShot m_shot{resDir(), W, H, TColor(0.2f, 0.2f, 0.6f, 1.0f), K_depth};
};

#define EXPECT_PX(x, y, c)                                                                                          \
    do {                                                                                                            \
        const Rgba px_ = at(x, y);                                                                                  \
        EXPECT_TRUE(votest::colorNear(px_, c, 6)) << "at (" << (x) << ", " << (y) << "): " << (int)px_.r << " "      \
                                                  << (int)px_.g << " " << (int)px_.b << " " << (int)px_.a;           \
    } while (0)

} // namespace

TEST_F(GltfImage, TextureTopLeftIsTheFirstRowOfThePicture)
{
    CGltfWriter w;
    const int tex = w.addTexture(w.addSampler(K_gltfClamp, K_gltfClamp),
                                 w.addImageView(pngOf(2, 2, {K_red, K_green, K_blue, K_white}), "image/png"));
    w.addScene("s", {meshNode(w, {square(w, -1, -1, 2, w.addMaterial(unlit(1, 1, 1, 1, tex)))})});
    ASSERT_TRUE(render(write("orient", w)));
    EXPECT_PX(-0.5f, 0.5f, K_red);
    EXPECT_PX(0.5f, 0.5f, K_green);
    EXPECT_PX(-0.5f, -0.5f, K_blue);
    EXPECT_PX(0.5f, -0.5f, K_white);
}

TEST_F(GltfImage, WrapModesRepeatClampAndMirror)
{
    // A 2 x 1 picture (red | green) over coordinates u = 0 .. 2: the right
    // half of each square shows the wrap mode.
    const vector<uint8_t> png = pngOf(2, 1, {K_red, K_green});
    const struct {
        int wrap;
        Rgba third, fourth; // u = 1.25 and 1.75
    } cases[] = {{K_gltfRepeat, K_red, K_green}, {K_gltfClamp, K_green, K_green}, {K_gltfMirror, K_green, K_red}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wrap);
        CGltfWriter w;
        const int tex = w.addTexture(w.addSampler(c.wrap, K_gltfClamp), w.addImageView(png, "image/png"));
        w.addScene("s", {meshNode(w, {square(w, -1, -1, 2, w.addMaterial(unlit(1, 1, 1, 1, tex)), 2.0f)})});
        Sp<VoObject> pRoot;
        ASSERT_TRUE(render(write("wrap", w), &pRoot));
        EXPECT_PX(-0.75f, 0.0f, K_red);
        EXPECT_PX(-0.25f, 0.0f, K_green);
        EXPECT_PX(0.25f, 0.0f, c.third);
        EXPECT_PX(0.75f, 0.0f, c.fourth);
        // The device texture carries the sampler's modes.
        const auto* pTex = dynamic_cast<const CTexAdpStd*>(
            pRoot->getChildObjs()[0]->getModel()->getChildModels()[0]->getTexture()->m_pRenderAdp.get());
        ASSERT_NE(pTex, nullptr);
        glBindTexture(GL_TEXTURE_2D, pTex->getTexId());
        GLint s = 0, t = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &s);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &t);
        EXPECT_EQ(s, c.wrap);
        EXPECT_EQ(t, GL_CLAMP_TO_EDGE);
        pRoot.reset();
    }
}

TEST_F(GltfImage, TextureTransformPicksTheQuarterItNames)
{
    // The lower left quarter of an 8 x 8 picture (itself four blocks of
    // 2 x 2 pixels: red, green / blue, white; the rest black), turned a
    // quarter clockwise: its top left block shows at the square's top right.
    vector<Rgba> px(64, Rgba{0, 0, 0, 255});
    for (int y = 4; y < 8; y++)
        for (int x = 0; x < 4; x++)
            px[(size_t)(y * 8 + x)] = y < 6 ? (x < 2 ? K_red : K_green) : (x < 2 ? K_blue : K_white);
    CGltfWriter w;
    const int tex = w.addTexture(w.addSampler(K_gltfClamp, K_gltfClamp), w.addImageView(pngOf(8, 8, px), "image/png"));
    voasset::TMaterial m = unlit(1, 1, 1, 1, tex);
    m.m_baseColorTex.m_hasTransform = true;
    m.m_baseColorTex.m_offset[1] = 1.0f;
    m.m_baseColorTex.m_rotation = 1.57079632679f;
    m.m_baseColorTex.m_scale[0] = m.m_baseColorTex.m_scale[1] = 0.5f;
    w.addScene("s", {meshNode(w, {square(w, -1, -1, 2, w.addMaterial(m))})});
    ASSERT_TRUE(render(write("transform", w)));
    EXPECT_PX(0.5f, 0.5f, K_red);
    EXPECT_PX(0.5f, -0.5f, K_green);
    EXPECT_PX(-0.5f, 0.5f, K_blue);
    EXPECT_PX(-0.5f, -0.5f, K_white);
}

TEST_F(GltfImage, NodeTransformsApplyThroughTheWholeTree)
{
    // top: translation (0.5, 0, 0), a quarter turn about z; mid: translation
    // (1, 0, 0) (after the turn: up); leaf: scale 0.5, translation (0, -0.4, 0),
    // a matrix node; the leaf's square is centred on its origin.
    CGltfWriter w;
    voasset::TNode leaf;
    leaf.m_mesh = w.addMesh("sq", {square(w, -0.2f, -0.2f, 0.4f, w.addMaterial(unlit(0, 1, 0)))});
    leaf.m_hasMatrix = true;
    leaf.m_matrix = {{0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0, -0.4f, 0, 1}};
    voasset::TNode mid;
    mid.m_t = {{1, 0, 0}};
    mid.m_children = {w.addNode(leaf)};
    voasset::TNode top;
    top.m_t = {{0.5f, 0, 0}};
    top.m_r = {{0, 0, 0.707106781f, 0.707106781f}};
    top.m_children = {w.addNode(mid)};
    w.addScene("s", {w.addNode(top)});
    ASSERT_TRUE(render(write("tree", w)));
    const glm::mat4 world = glm::translate(glm::mat4(1), glm::vec3(0.5f, 0, 0)) *
                            glm::rotate(glm::mat4(1), glm::radians(90.0f), glm::vec3(0, 0, 1)) *
                            glm::translate(glm::mat4(1), glm::vec3(1, 0, 0)) * glm::translate(glm::mat4(1), glm::vec3(0, -0.4f, 0));
    const glm::vec4 c = world * glm::vec4(0, 0, 0, 1); // (0.9, 1)
    EXPECT_PX(c.x, c.y, K_green);
    // Where a reader applying only the leaf, or only one level, would draw it.
    EXPECT_PX(0.0f, -0.4f, K_bkPx);
    EXPECT_PX(1.0f, -0.4f, K_bkPx);
    EXPECT_PX(c.x + 0.15f, c.y, K_bkPx); // scaled by one half: 0.2 across
}

TEST_F(GltfImage, StripsFansAndIndexedTrianglesFillTheirSquares)
{
    CGltfWriter w;
    voasset::TPrimitive strip, fan;
    strip.m_attributes["POSITION"] = w.addFloats({-1.2f, 0, 0, -1.2f, -1, 0, -0.2f, 0, 0, -0.2f, -1, 0}, EType::Vec3);
    strip.m_mode = EMode::TriangleStrip;
    strip.m_material = w.addMaterial(unlit(1, 0, 0));
    fan.m_attributes["POSITION"] = w.addFloats({0.2f, -1, 0, 1.2f, -1, 0, 1.2f, 0, 0, 0.2f, 0, 0}, EType::Vec3);
    fan.m_indices = w.addIndices({0, 1, 2, 3}, EComp::U16);
    fan.m_mode = EMode::TriangleFan;
    fan.m_material = w.addMaterial(unlit(0, 1, 0));
    voasset::TPrimitive points = fan;
    points.m_mode = EMode::Points;
    w.addScene("s", {meshNode(w, {strip, fan, points, square(w, -0.5f, 0.2f, 1.0f, w.addMaterial(unlit(0, 0, 1)))})});
    votest::LogCapture log;
    ASSERT_TRUE(render(write("modes", w)));
    for (float dx : {-0.35f, 0.35f})
        for (float dy : {-0.35f, 0.35f}) {
            EXPECT_PX(-0.7f + dx, -0.5f + dy, K_red);
            EXPECT_PX(0.7f + dx, -0.5f + dy, K_green);
            EXPECT_PX(0.0f + dx, 0.7f + dy, K_blue);
        }
    EXPECT_TRUE(log.has("points and lines are not drawn")) << log.text();
}

TEST_F(GltfImage, AlphaModesOpaqueBlendAndMask)
{
    CGltfWriter w;
    voasset::TMaterial opaque = unlit(1, 0, 0, 0.5f), blend = opaque, mask = opaque;
    blend.m_alphaMode = EAlphaMode::Blend;
    mask.m_alphaMode = EAlphaMode::Mask; // 0.5 reaches the cut-off 0.5: shown
    voasset::TMaterial cut = mask;
    cut.m_alphaCutoff = 0.6f;
    w.addScene("s", {meshNode(w, {square(w, -1.2f, 0.1f, 1, w.addMaterial(opaque)), square(w, 0.2f, 0.1f, 1, w.addMaterial(blend)),
                                  square(w, -1.2f, -1.1f, 1, w.addMaterial(mask)), square(w, 0.2f, -1.1f, 1, w.addMaterial(cut))})});
    ASSERT_TRUE(render(write("alpha", w)));
    EXPECT_PX(-0.7f, 0.6f, K_red);
    EXPECT_PX(0.7f, 0.6f, (Rgba{153, 26, 77, 191})); // half red over the background (alpha blended too)
    EXPECT_PX(-0.7f, -0.6f, K_red);
    EXPECT_PX(0.7f, -0.6f, K_bkPx);
}

TEST_F(GltfImage, ReadMakesNoGLCallAndBuildMakesTheObjects)
{
    CGltfWriter w;
    const int tex = w.addTexture(-1, w.addImageView(pngOf(2, 2, {K_red, K_green, K_blue, K_white}), "image/png"));
    const int mat = w.addMaterial(unlit(1, 1, 1, 1, tex));
    voasset::TNode a, b;
    a.m_sName = "a";
    a.m_mesh = w.addMesh("shared", {square(w, -1, -1, 1, mat), square(w, 0, 0, 1, mat)});
    b = a;
    b.m_sName = "b";
    b.m_t = {{0, 0, -1}};
    w.addScene("s", {w.addNode(a), w.addNode(b)});
    const string sFile = write("stages", w);

    VoGltf g;
    votest::GLRecording rec;
    ASSERT_TRUE(g.read(sFile));
    rec.stop();
    EXPECT_TRUE(rec.calls().empty());
    EXPECT_EQ(g.getRoot(), nullptr); // nothing before build()

    ASSERT_TRUE(Vo3d::VoEng::getInstance()->initEng(shaderDir()));
    ASSERT_TRUE(g.build());
    Sp<VoObject> pRoot = g.getRoot();
    ASSERT_NE(pRoot, nullptr);
    EXPECT_EQ(pRoot->getName(), "gltf_img_stages.glb");
    EXPECT_EQ(pRoot->getPos(), TVec3(0.0f));
    ASSERT_EQ(pRoot->getChildObjs().size(), 2u);
    const Sp<VoObject> pA = pRoot->getChildObjs()[0], pB = pRoot->getChildObjs()[1];
    EXPECT_EQ(pA->getName(), "a");
    EXPECT_EQ(pB->getName(), "b");
    EXPECT_EQ(pB->getPos(), TVec3(0, 0, -1));
    // Nodes sharing a mesh share its model: one child model per primitive,
    // with one texture and one material between them.
    ASSERT_NE(pA->getModel(), nullptr);
    EXPECT_EQ(pA->getModel(), pB->getModel());
    EXPECT_EQ(pA->getModel()->getName(), "shared");
    const auto& kids = pA->getModel()->getChildModels();
    ASSERT_EQ(kids.size(), 2u);
    EXPECT_EQ(kids[0]->getTexture(), kids[1]->getTexture());
    EXPECT_EQ(kids[0]->getMaterial(), kids[1]->getMaterial());
    EXPECT_TRUE(kids[0]->getTexture()->isValid());
    EXPECT_EQ(kids[0]->getTexture()->getSize(), TSize(2, 2));
    pRoot.reset();
    Vo3d::VoEng::getInstance()->releaseEng();
}
