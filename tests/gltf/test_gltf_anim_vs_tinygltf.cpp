// The engine's posed meshes against a reference computed from tinygltf's
// data (TinyGltfPose.h): skinned and morphed vertices, moved by every kind
// of channel and interpolation, compared corner by corner in the root's
// space at several times (the ends and past them included).
#include "GLTest.h"
#include "GltfAnimFiles.h"
#include "GltfTestFiles.h"
#include "PlaneShot.h"
#include "TinyGltfPose.h"

#include <core/VoRenderAdpStd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vo3d;
using namespace voasset;
using std::string;
using std::vector;

namespace {

// The corners of every moving mesh under obj, in the root's space, object
// by object in tree order (children in order), primitive by primitive.
void movingCorners(const VoObject& obj, const TMat4& parent, vector<vector<TVec3>>& out)
{
    const TMat4 world = parent * obj.calcMat();
    if (obj.getModel())
        for (const Sp<const VoModel>& pChild : obj.getModel()->getChildModels().all()) {
            const auto* pAdp = dynamic_cast<const CDynMeshAdpStd*>(pChild->getMesh()->m_renderAdp.get());
            if (!pAdp)
                continue;
            vector<TVec3> corners = pAdp->getCorners();
            for (TVec3& c : corners)
                c = TVec3(world * TVec4(c, 1.0f));
            out.push_back(std::move(corners));
        }
    for (const Sp<VoObject>& pChild : obj.getChildObjs().all())
        movingCorners(*pChild, world, out);
}

// The bent arm with a second animation, "wiggle", moving its joints by
// every other interpolation: the lower joint's translation on a cubic
// spline, the upper one's rotation on a cubic spline and its scale by
// steps.
CGltfWriter wigglingArmFile()
{
    CGltfWriter w = votest::bentArmFile(false);
    TAnimation a;
    a.m_sName = "wiggle";
    a.m_samplers.push_back(w.addKeys({0, 2}, {0, 0, 0, 0, -1, 0, 1, 0, 0, -1, 0, 0, 0.5f, -1, 0, 0, 0, 0}, EType::Vec3,
                                     EInterpolation::CubicSpline));
    a.m_samplers.push_back(w.addKeys({0, 2}, {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0.8660254f, 0.5f, 0, 0, 0, 0},
                                     EType::Vec4, EInterpolation::CubicSpline));
    a.m_samplers.push_back(w.addKeys({0, 0.5f, 1.5f}, {1, 1, 1, 1.5f, 1, 1, 1, 2, 1}, EType::Vec3, EInterpolation::Step));
    a.m_channels.push_back(TAnimChannel{0, 1, EAnimPath::Translation});
    a.m_channels.push_back(TAnimChannel{1, 0, EAnimPath::Rotation});
    a.m_channels.push_back(TAnimChannel{2, 0, EAnimPath::Scale});
    w.addAnimation(a);
    return w;
}

class GltfAnimVsTiny : public votest::GLTest {
protected:
    void TearDown() override
    {
        m_shot.release();
        votest::GLTest::TearDown();
    }
    // The file posed by animation anim at each time, engine against reference.
    void expectSamePoses(const string& sName, const CGltfWriter& w, int anim, const vector<float>& times)
    {
        const string sFile = votest::writeGltfTestFile("gltf_anim_vs_" + sName + ".glb", w.toGlb());
        m_shot.draw([&](VoScene&) {
            VoGltf g;
            ASSERT_TRUE(g.loadFile(sFile));
            for (float t : times) {
                SCOPED_TRACE(sName + " at t = " + std::to_string(t));
                g.setAnimTime((size_t)anim, t);
                vector<vector<TVec3>> got;
                movingCorners(*g.getRoot(), TMat4(1.0f), got);
                const votest::TWorldScene want = votest::tinyGltfPose(sFile, anim, t);
                ASSERT_TRUE(want.m_isOK) << want.m_sErr;
                ASSERT_EQ(got.size(), want.m_prims.size());
                for (size_t p = 0; p < got.size(); p++) {
                    ASSERT_EQ(got[p].size(), want.m_prims[p].m_corners.size());
                    for (size_t c = 0; c < got[p].size(); c++)
                        for (int k = 0; k < 3; k++)
                            ASSERT_NEAR(got[p][c][k], want.m_prims[p].m_corners[c][(size_t)k], 1e-4)
                                << "primitive " << p << " corner " << c << " axis " << k;
                }
            }
        });
    }

    votest::PlaneShot m_shot{resDir(), 16, 16, TColor(0.0f, 0.0f, 0.0f, 1.0f)};
};

} // namespace

TEST_F(GltfAnimVsTiny, SkinnedArmAtEveryTime)
{
    const vector<float> times = {0.0f, 0.3f, 0.5f, 1.0f, 1.7f};
    expectSamePoses("arm16", votest::bentArmFile(false), 0, times);
    expectSamePoses("arm8", votest::bentArmFile(true), 0, times);
    expectSamePoses("wiggle", wigglingArmFile(), 1, {0.0f, 0.25f, 0.5f, 0.9f, 1.5f, 1.99f, 2.0f, 3.0f});
}

TEST_F(GltfAnimVsTiny, MorphedSquareAtEveryTime)
{
    expectSamePoses("square", votest::risingSquareFile(), 0, {0.0f, 0.4f, 1.0f, 2.0f});
}
