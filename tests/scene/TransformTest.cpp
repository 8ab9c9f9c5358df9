// Object transforms, camera projection and view, light aiming: pure maths,
// no graphics context needed.
#include <Vo3d.h>

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

using namespace Vo3d;

namespace {

// With w = 1 the point is translated; w = 0 would leave translation out. The result is not divided
// by w, so this suits affine and orthographic matrices, and perspective tests must divide for
// themselves.
TVec3 apply(const TMat4& m, const TVec3& p, float w = 1.0f) { return TVec3(m * TVec4(p, w)); }

// The tolerance is absolute and applies to each component separately.
void expectVec(const TVec3& a, const TVec3& b, float eps = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

bool isFiniteVec(const TVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A quarter turn about z that takes +x to +y and +y to -x.
TQuat rotZ90() { return glm::angleAxis(glm::radians(90.0f), TVec3(0, 0, 1)); }

} // namespace

TEST(VoObject, DefaultsAndIdentityMatrix)
{
    VoObject obj;
    EXPECT_EQ(obj.getPos(), TVec3(0.0f));
    EXPECT_EQ(obj.getScale(), TVec3(1.0f));
    // The quaternion's constructor takes w first, so this is the identity rotation.
    EXPECT_EQ(obj.getQuat(), TQuat(1, 0, 0, 0));
    EXPECT_EQ(obj.getModel(), nullptr);
    EXPECT_EQ(obj.getName(), "");
    EXPECT_EQ(obj.getChildObjs().size(), 0u);
    EXPECT_EQ(obj.calcMat(), TMat4(1.0f));
}

// Scale first, then rotate, then translate.
TEST(VoObject, CalcMatOrderTable)
{
    struct Case {
        TVec3 pos;
        TQuat quat;
        TVec3 scale;
        TVec3 in, out;
    } cases[] = {
        {TVec3(1, 2, 3), TQuat(1, 0, 0, 0), TVec3(2, 2, 2), TVec3(1, 0, 0), TVec3(3, 2, 3)},
        {TVec3(0, 0, 0), rotZ90(), TVec3(2, 1, 1), TVec3(1, 0, 0), TVec3(0, 2, 0)},
        {TVec3(5, 0, 0), rotZ90(), TVec3(1, 3, 1), TVec3(0, 1, 0), TVec3(2, 0, 0)},
    };
    // In the last case (0, 1, 0) is scaled to (0, 3, 0), rotated to (-3, 0, 0) and moved by 5 to
    // (2, 0, 0). The uneven scales expose a wrong order: rotating first in the second case would
    // give (0, 1, 0) and not (0, 2, 0).
    for (const Case& c : cases) {
        VoObject obj;
        obj.setPos(c.pos);
        obj.setQuat(c.quat);
        obj.setScale(c.scale);
        expectVec(apply(obj.calcMat(), c.in), c.out);
    }
}

TEST(VoObject, ChildrenKeepOrderAndClear)
{
    VoObject parent;
    auto a = makeSp<VoObject>();
    auto b = makeSp<VoObject>();
    parent.addChildObj(a);
    parent.addChildObj(b);
    // The same child is added twice on purpose: the list keeps duplicates and insertion order.
    parent.addChildObj(a);
    ASSERT_EQ(parent.getChildObjs().size(), 3u);
    EXPECT_EQ(parent.getChildObjs()[0], a);
    EXPECT_EQ(parent.getChildObjs()[1], b);
    EXPECT_EQ(parent.getChildObjs()[2], a);
    parent.clearChildObjs();
    EXPECT_EQ(parent.getChildObjs().size(), 0u);
}

TEST(VoCamera, ConfigDefaults)
{
    VoCamera::TCfg cfg;
    EXPECT_FLOAT_EQ(cfg.m_FOV, 50.0f);
    EXPECT_FLOAT_EQ(cfg.m_zNear, 0.1f);
    EXPECT_FLOAT_EQ(cfg.m_zFar, 1000.0f);
    VoCamera cam;
    EXPECT_EQ(cam.getProjMat(), TMat4(1.0f));
    EXPECT_EQ(cam.getViewMat(), TMat4(1.0f));
}

TEST(VoCamera, FrustumFor800x480)
{
    VoCamera cam;
    cam.setFrustum(TSize(800, 480), VoCamera::TCfg());
    TMat4 P = cam.getProjMat();
    // glm matrices are indexed by column, then row. This entry is 1/tan(25 degrees), and the next
    // is that value times 800/480.
    EXPECT_NEAR(P[0][0], 2.144507f, 1e-5f);
    EXPECT_NEAR(P[1][1], 3.574178f, 1e-5f);
    // Depth terms for near 0.1 and far 1000: -(1000.1)/(999.9) is about -1.0002, and -2 * 1000 *
    // 0.1 / 999.9 is about -0.20002.
    EXPECT_NEAR(P[2][2], -1.0002f, 1e-6f);
    EXPECT_NEAR(P[3][2], -0.20002f, 1e-6f);
    // This entry puts the negated eye z into clip w, which makes the later division a perspective
    // one.
    EXPECT_EQ(P[2][3], -1.0f);
    EXPECT_EQ(P[2][0], 0.0f);
    EXPECT_EQ(P[2][1], 0.0f);
    // The same as the explicit frustum of half extents fx, fy at the near plane.
    float fx = 0.1f * std::tan(glm::radians(25.0f));
    // The angle fixes the half width, and the half height follows from the aspect: 0.0466308 * 0.6
    // = 0.0279785.
    float fy = fx * 480.0f / 800.0f;
    EXPECT_NEAR(fx, 0.0466308f, 1e-6f);
    EXPECT_NEAR(fy, 0.0279785f, 1e-6f);
    TMat4 ref = CameraHelper::setFrustum_LRBT(-fx, fx, -fy, fy, 0.1f, 1000.0f);
    for (int c = 0; c < 4; c++)
        for (int r = 0; r < 4; r++)
            EXPECT_NEAR(P[c][r], ref[c][r], 1e-5f);
}

TEST(VoCamera, PortraitKeepsHorizontalAngle)
{
    VoCamera cam;
    cam.setFrustum(TSize(480, 800), VoCamera::TCfg());
    TMat4 P = cam.getProjMat();
    EXPECT_NEAR(P[0][0], 2.144507f, 1e-5f);
    // The horizontal scale matches the landscape case, while the vertical one drops to about
    // 1.2867, so a tall viewport shows more above and below.
    EXPECT_NEAR(P[1][1], 2.144507f * 480.0f / 800.0f, 1e-5f);
}

// A viewport with no height or no width leaves the previous projection.
TEST(VoCamera, ZeroSizeKeepsProjection)
{
    VoCamera cam;
    for (TSize sz : {TSize(800, 0), TSize(0, 480), TSize(0, 0)}) {
        cam.setFrustum(sz, VoCamera::TCfg());
        EXPECT_EQ(cam.getProjMat(), TMat4(1.0f));
    }
    // The loop began from identity, which a reset would also produce. Repeating the check from a
    // real projection shows that the old matrix is kept.
    cam.setFrustum(TSize(800, 480), VoCamera::TCfg());
    TMat4 before = cam.getProjMat();
    cam.setFrustum(TSize(0, 480), VoCamera::TCfg());
    EXPECT_EQ(cam.getProjMat(), before);
}

TEST(VoCamera, CustomConfig)
{
    VoCamera::TCfg cfg;
    cfg.m_FOV = 90.0f;
    cfg.m_zNear = 1.0f;
    cfg.m_zFar = 10.0f;
    VoCamera cam;
    cam.setFrustum(TSize(100, 100), cfg);
    TMat4 P = cam.getProjMat();
    EXPECT_NEAR(P[0][0], 1.0f, 1e-5f);
    EXPECT_NEAR(P[1][1], 1.0f, 1e-5f);
    // A point on the near plane maps to depth -1, one on the far plane to +1.
    TVec4 n = P * TVec4(0, 0, -1, 1);
    // With near 1 and far 10 the depth row is -11/9 and -20/9. At z = -10 that gives 110/9 - 20/9
    // = 10, and dividing by w = 10 gives 1.
    TVec4 f = P * TVec4(0, 0, -10, 1);
    EXPECT_NEAR(n.z / n.w, -1.0f, 1e-5f);
    EXPECT_NEAR(f.z / f.w, 1.0f, 1e-5f);
}

TEST(VoCamera, LookAtAndUpdateViewMat)
{
    VoCamera cam;
    cam.setPos(TVec3(0, 0, 0));
    cam.lookAt(TVec3(0, 0, -1), TVec3(0, 1, 0));
    // Looking along -z with +y up from the origin is the camera's rest pose, so the view is
    // exactly the identity.
    EXPECT_EQ(cam.getViewMat(), TMat4(1.0f));

    cam.setPos(TVec3(0, 0, 5));
    // setPos is followed by this call to rebuild the view from position and orientation. The
    // origin then lies 5 units ahead, at eye z = -5.
    cam.updateViewMat();
    expectVec(apply(cam.getViewMat(), TVec3(0, 0, 0)), TVec3(0, 0, -5));

    // lookAt aims the view but leaves the orientation; updateViewMat discards it.
    cam.setQuat(rotZ90());
    cam.lookAt(TVec3(10, 0, 5), TVec3(0, 1, 0));
    EXPECT_EQ(cam.getQuat(), rotZ90());
    // The target is 10 units from the camera and must land on the view axis, whatever the stored
    // orientation says.
    expectVec(apply(cam.getViewMat(), TVec3(10, 0, 5)), TVec3(0, 0, -10));
    cam.updateViewMat();
    // Orientation rotated +90 about z: world +x appears along eye -y.
    expectVec(apply(cam.getViewMat(), TVec3(1, 0, 5)), TVec3(0, -1, 0));
}

TEST(VoCamera, UpdateViewMatIsInverseOfPose)
{
    VoCamera cam;
    cam.setPos(TVec3(1, -2, 3));
    // Normalised because mat4_cast yields a pure rotation only for a unit quaternion; otherwise
    // the product below would not be the identity.
    cam.setQuat(glm::normalize(TQuat(0.9f, 0.1f, -0.3f, 0.2f)));
    cam.updateViewMat();
    TMat4 pose = glm::translate(TMat4(1.0f), cam.getPos()) * glm::mat4_cast(cam.getQuat());
    // The view must undo the pose. The off-axis rotation and mixed signs reveal a swapped order or
    // a missing transpose.
    TMat4 prod = cam.getViewMat() * pose;
    for (int c = 0; c < 4; c++)
        for (int r = 0; r < 4; r++)
            EXPECT_NEAR(prod[c][r], c == r ? 1.0f : 0.0f, 1e-5f);
}

TEST(VoCamera, OrthoHelper)
{
    TMat4 O = CameraHelper::setOrtho_LRBT(-2, 2, -1, 1, 1, 3);
    // Near and far are distances along -z, so z = -3 is the far plane and maps to +1, and z = -1
    // maps to -1.
    expectVec(apply(O, TVec3(2, 1, -3)), TVec3(1, 1, 1));
    expectVec(apply(O, TVec3(-2, -1, -1)), TVec3(-1, -1, -1));
}

TEST(VoLight, NewLight)
{
    VoLight l(3);
    EXPECT_EQ(l.getLightId(), 3);
    EXPECT_EQ(l.getPos(), TVec3(0.0f));
    expectVec(l.getDir(), TVec3(-0.57735f, -0.57735f, -0.57735f));
    EXPECT_EQ(l.K_dfltPointAt, TVec3(-1.0f));
    const TLight& p = l.getPara();
    TLight dflt;
    EXPECT_TRUE(p.m_isPara);
    EXPECT_EQ(p.m_cosConeAngle, dflt.m_cosConeAngle);
    EXPECT_EQ(p.m_cosCutOff, dflt.m_cosCutOff);
    EXPECT_EQ(p.m_Kd2, dflt.m_Kd2);
    EXPECT_EQ(p.m_mat.m_dfs, dflt.m_mat.m_dfs);
    EXPECT_EQ(p.m_mat.m_amb, dflt.m_mat.m_amb);

    VoLight l0;
    EXPECT_EQ(l0.getLightId(), 0);
    expectVec(l0.getDir(), l.getDir());
}

TEST(VoLight, PointAtTable)
{
    struct Case {
        TVec3 pos, target, dir;
    } cases[] = {
        {TVec3(0, 0, 0), TVec3(10, 0, 0), TVec3(1, 0, 0)},
        {TVec3(0, 5, 0), TVec3(0, 0, 0), TVec3(0, -1, 0)},
        {TVec3(1, 1, 1), TVec3(1, 1, -4), TVec3(0, 0, -1)}, // straight ahead
        {TVec3(1, 1, 1), TVec3(1, 1, 9), TVec3(0, 0, 1)},   // straight behind
        {TVec3(2, 0, 0), TVec3(2, 3, 4), TVec3(0, 0.6f, 0.8f)},
    };
    // The last case has the offset (0, 3, 4) of length 5, hence (0, 0.6, 0.8). For the targets
    // straight ahead and behind, a rotation axis taken from a cross product would have zero
    // length, and normalising it would give NaN, which the finite check stops.
    for (const Case& c : cases) {
        VoLight l(0);
        l.setPos(c.pos);
        l.pointAt(c.target);
        TVec3 d = l.getDir();
        ASSERT_TRUE(isFiniteVec(d));
        expectVec(d, c.dir);
    }
}

// Aiming at the own position gives no direction: the orientation is kept.
TEST(VoLight, PointAtOwnPositionKeepsOrientation)
{
    VoLight l(1);
    l.setPos(TVec3(3, 4, 5));
    TQuat before = l.getQuat();
    l.pointAt(TVec3(3, 4, 5));
    EXPECT_EQ(l.getQuat(), before);
    const float inf = INFINITY;
    // Infinite and NaN targets cannot be normalised into a direction either, so they must be
    // ignored like the zero-length case.
    l.pointAt(TVec3(inf, 0, 0));
    EXPECT_EQ(l.getQuat(), before);
    l.pointAt(TVec3(NAN, 0, 0));
    EXPECT_EQ(l.getQuat(), before);
    EXPECT_TRUE(isFiniteVec(l.getDir()));
}

TEST(VoLight, AimUsesPositionAtCallTime)
{
    VoLight l(0);
    l.pointAt(TVec3(10, 0, 0));
    l.setPos(TVec3(20, 0, 0));
    // pointAt stores an orientation and not the target. Aiming afresh from (20, 0, 0) would give
    // (-1, 0, 0), so +x shows that moving does not re-aim.
    expectVec(l.getDir(), TVec3(1, 0, 0));
}

TEST(VoLight, SpotAndColour)
{
    VoLight l(0);
    // Set to a value unlike the light colour used below, so that an overwrite by setLightColor
    // would show.
    l.getPara().m_mat.m_ems = TColor(0.2f, 0.3f, 0.4f, 1.0f);
    l.setSpotPara(0.1f, 30.0f, 45.0f);
    EXPECT_FALSE(l.getPara().m_isPara);
    EXPECT_FLOAT_EQ(l.getPara().m_Kd2, 0.1f);
    // The angles are given in degrees and stored as cosines without halving: cos 30 is about 0.866
    // and cos 45 about 0.707.
    EXPECT_NEAR(l.getPara().m_cosConeAngle, 0.866025f, 1e-6f);
    EXPECT_NEAR(l.getPara().m_cosCutOff, 0.707107f, 1e-6f);

    l.setLightColor(TColor(1, 0, 0, 1));
    EXPECT_EQ(l.getPara().m_mat.m_amb, TColor(1, 0, 0, 1));
    EXPECT_EQ(l.getPara().m_mat.m_dfs, TColor(1, 0, 0, 1));
    EXPECT_EQ(l.getPara().m_mat.m_spc, TColor(1, 0, 0, 1));
    EXPECT_EQ(l.getPara().m_mat.m_ems, TColor(0.2f, 0.3f, 0.4f, 1.0f));

    TLight other;
    other.m_Kd2 = 7.0f;
    l.setPara(other);
    EXPECT_EQ(l.getPara().m_Kd2, 7.0f);
    // setPara replaces the whole block, so the flag that setSpotPara cleared is true again, as in
    // a default TLight.
    EXPECT_TRUE(l.getPara().m_isPara);
}
