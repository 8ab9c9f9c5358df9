// glTF animation on the real driver: poses at chosen times drawn and read
// back (node animations of every interpolation, a skinned two-bone arm, a
// morph target), playing through update() of the root, and the device
// meshes that follow the pose.
#include "GLTest.h"
#include "GltfAnimFiles.h"
#include "GltfTestFiles.h"
#include "LogCapture.h"
#include "PlaneShot.h"
#include "VoMeshShapes.h"

#include <core/VoRenderAdpStd.h>

#include <gtest/gtest.h>

#include <string>

using namespace Vo3d;
using namespace voasset;
using std::string;
using votest::Rgba;

namespace {

const int W = 128, H = 128;
const Rgba K_red = {255, 0, 0, 255};

class GltfAnim : public votest::GLTest {
protected:
    // Loads the file into a scene, lets pose(g) set the pose (GL thread,
    // after build), draws and keeps the frame.
    void render(const CGltfWriter& w, const string& sName, const std::function<void(VoGltf&)>& pose)
    {
        const string sFile = votest::writeGltfTestFile("gltf_anim_" + sName + ".glb", w.toGlb());
        m_shot.draw([&](VoScene& scn) {
            m_pGltf.reset(new VoGltf());
            ASSERT_TRUE(m_pGltf->loadFile(sFile));
            pose(*m_pGltf);
            Sp<VoObject> pRoot = m_pGltf->getRoot();
            pRoot->setPos(TVec3(0.0f, 0.0f, -3.0f));
            scn.addObj(pRoot);
        });
    }
    bool isRed(float x, float y) const { return votest::colorNear(m_shot.at(x, y), K_red, 6); }
    void TearDown() override
    {
        m_shot.release();
        m_pGltf.reset();
        VoEng::getInstance()->m_cfg.m_isAutoRestore = false;
        votest::GLTest::TearDown();
    }

    votest::PlaneShot m_shot{resDir(), W, H, TColor(0.2f, 0.2f, 0.6f, 1.0f)};
    std::unique_ptr<VoGltf> m_pGltf;
};

} // namespace

TEST_F(GltfAnim, TranslatedCubeIsWhereEachInterpolationPutsIt)
{
    // At t = 0.5: LINEAR and the zero-tangent spline half way (x = 0), STEP
    // still at the first key (x = -1).
    const struct {
        EInterpolation interp;
        float x;
    } cases[] = {{EInterpolation::Linear, 0.0f}, {EInterpolation::CubicSpline, 0.0f}, {EInterpolation::Step, -1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE((int)c.interp);
        render(votest::movingCubeFile(c.interp), "cube", [](VoGltf& g) { g.setAnimTime(0, 0.5f); });
        EXPECT_TRUE(isRed(c.x, 0.0f));
        EXPECT_FALSE(isRed(c.x == 0.0f ? -1.0f : 0.0f, 0.0f));
        EXPECT_EQ(m_pGltf->getAnimNum(), 1u);
        EXPECT_EQ(m_pGltf->getAnimName(0), "move");
        EXPECT_FLOAT_EQ(m_pGltf->getAnimDuration(0), 1.0f);
    }
}

TEST_F(GltfAnim, TimesPastTheEndsClampAndUpdateAdvancesPlaying)
{
    render(votest::movingCubeFile(EInterpolation::Linear), "clamp", [](VoGltf& g) { g.setAnimTime(0, 7.0f); });
    EXPECT_TRUE(isRed(1.0f, 0.0f));
    EXPECT_FALSE(isRed(0.0f, 0.0f));

    // Played without looping: 0.25 + 0.5 s of updates put it at x = 0.5;
    // then it stops at its last pose. Looping: 1.25 s wraps to 0.25.
    const struct {
        bool isLoop;
        float steps[3];
        float x;
    } cases[] = {{false, {0.25f, 0.5f, 0.0f}, 0.5f}, {false, {0.5f, 0.5f, 3.0f}, 1.0f}, {true, {0.5f, 0.75f, 0.0f}, -0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        render(votest::movingCubeFile(EInterpolation::Linear), "play", [&](VoGltf& g) {
            g.playAnim(0, c.isLoop);
            for (float dt : c.steps)
                g.getRoot()->update(dt);
        });
        EXPECT_NEAR(m_pGltf->getRoot()->getChildObjs()[0]->getPos().x, c.x, 1e-5f);
        EXPECT_TRUE(isRed(c.x, 0.0f));
    }
}

TEST_F(GltfAnim, BentArmCoversThePixelsItMust)
{
    for (bool isSmall : {false, true}) {
        SCOPED_TRACE(isSmall ? "8-bit joints, byte weights" : "16-bit joints, float weights");
        // At rest: upright, at the origin although its node is at x = 10.
        render(votest::bentArmFile(isSmall), "arm_rest", [](VoGltf&) {});
        EXPECT_TRUE(isRed(0.0f, 0.6f));
        EXPECT_TRUE(isRed(0.0f, -0.6f));
        EXPECT_FALSE(isRed(-0.6f, 0.0f));
        // Bent: the upper half along -x, the lower one unmoved.
        render(votest::bentArmFile(isSmall), "arm_bent", [](VoGltf& g) { g.setAnimTime(0, 1.0f); });
        EXPECT_TRUE(isRed(-0.6f, 0.0f));
        EXPECT_TRUE(isRed(0.0f, -0.6f));
        EXPECT_FALSE(isRed(0.0f, 0.6f));
    }
}

TEST_F(GltfAnim, MorphWeightRaisesTheSquare)
{
    render(votest::risingSquareFile(), "rest", [](VoGltf&) {});
    EXPECT_TRUE(isRed(0.0f, -0.4f));
    EXPECT_FALSE(isRed(0.0f, 0.8f));
    render(votest::risingSquareFile(), "half", [](VoGltf& g) { g.setAnimTime(0, 0.5f); });
    EXPECT_FALSE(isRed(0.0f, -0.4f));
    EXPECT_TRUE(isRed(0.0f, 0.8f));
    // Its device mesh is one with moving vertices, rewritten in place; the
    // file gives no normals, so each corner is a vertex of its own.
    const auto* pAdp = dynamic_cast<const CDynMeshAdpStd*>(
        m_pGltf->getRoot()->getChildObjs()[0]->getModel()->getChildModels()[0]->getMesh()->m_renderAdp.get());
    ASSERT_NE(pAdp, nullptr);
    EXPECT_EQ(pAdp->getVertNum(), 6u);
    EXPECT_EQ(pAdp->getBatchNum(), 1u);
}

TEST_F(GltfAnim, MovingMeshComesBackAfterAContextLoss)
{
    // Restored objects (the engine keeps what it needs): the bent arm is
    // bent again in the new context, and the pose can still change there.
    VoEng::getInstance()->m_cfg.m_isAutoRestore = true;
    render(votest::bentArmFile(false), "arm_lost", [](VoGltf& g) { g.setAnimTime(0, 1.0f); });
    ASSERT_TRUE(isRed(-0.6f, 0.0f));
    ASSERT_TRUE(m_shot.drawAfterLoss());
    EXPECT_TRUE(isRed(-0.6f, 0.0f));
    EXPECT_FALSE(isRed(0.0f, 0.6f));
    m_pGltf->setAnimTime(0, 0.0f);
    votest::runFrames(1);
    ASSERT_TRUE(m_shot.drawAfterLoss());
    EXPECT_TRUE(isRed(0.0f, 0.6f));
    EXPECT_FALSE(isRed(-0.6f, 0.0f));
}

TEST_F(GltfAnim, LargeMovingMeshesAreCutIntoBatchesWithout32BitIndices)
{
    // 261 x 261 vertices: past the 16-bit range. Without 32-bit indices the
    // mesh is cut into batches, each vertex gathered into the batches that
    // use it; the corners and the picture are those of one whole mesh.
    const int cells = 260;
    for (bool isIdx32 : {true, false}) {
        SCOPED_TRACE(isIdx32 ? "32-bit indices" : "16-bit batches");
        CMeshAdpStd::setIdx32Allowed(isIdx32);
        render(votest::risingGridFile(cells), "grid", [](VoGltf& g) { g.setAnimTime(0, 0.5f); });
        CMeshAdpStd::setIdx32Allowed(true);
        EXPECT_FALSE(isRed(0.0f, -0.4f));
        EXPECT_TRUE(isRed(0.0f, 0.8f));
        EXPECT_TRUE(isRed(-0.45f, 0.05f));
        const auto* pAdp = dynamic_cast<const CDynMeshAdpStd*>(
            m_pGltf->getRoot()->getChildObjs()[0]->getModel()->getChildModels()[0]->getMesh()->m_renderAdp.get());
        ASSERT_NE(pAdp, nullptr);
        EXPECT_EQ(pAdp->getBatchNum() > 1, !isIdx32 || !CMeshAdpStd::hasIdx32Ext());
        const voasset::TShape grid = voasset::gridShape(1.0f, 1.0f, cells, cells);
        const std::vector<TVec3> corners = pAdp->getCorners();
        ASSERT_EQ(corners.size(), grid.m_idx.size());
        for (size_t c = 0; c < corners.size(); c += 997) {
            const float* p = &grid.m_pos[3 * grid.m_idx[c]];
            EXPECT_NEAR(corners[c].x, p[0], 1e-5f);
            EXPECT_NEAR(corners[c].y, p[1], 1e-5f);
            EXPECT_NEAR(corners[c].z, p[2] - 0.5f, 1e-5f);
        }
    }
}
