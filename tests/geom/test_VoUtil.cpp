// Vector helpers: reading vectors and colours from text, writing them, and
// the rotation between two directions.
#include <Vo3d.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace ctl;
using namespace Vo3d;

namespace {

// Preloaded into outputs before a parse. No text parsed into a TVec4 here contains a 7, so a
// component that still reads 7 was not written.
const TVec4 K_old(7.0f, 7.0f, 7.0f, 7.0f);
// Double on purpose: floats near pi are about 2.4e-7 apart, too coarse for the K_pi - 1e-7 case
// below.
const double K_pi = 3.14159265358979323846;

// Uses non-fatal checks, so one call reports each component that differs, not just the first.
void expectVec(const TVec4& exp, const TVec4& act)
{
    for (int i = 0; i < 4; i++)
        EXPECT_FLOAT_EQ(exp[i], act[i]) << "component " << i;
}

//--------------------------------------------------------------------------
// s2color
//--------------------------------------------------------------------------

struct TColorCase {
    const char* m_sIn;
    bool m_ok;
    TVec4 m_exp; // components compared where m_check has 1
    // A 0 leaves that component open: after a failed number the table does not pin down what the
    // output holds there.
    int m_check[4];
};

TEST(VoUtilS2color, Table)
{
    // Three or four tokens are used and later ones ignored; with three, alpha becomes 1. Runs of
    // spaces, tabs and commas count as one separator. In "1;0.5;0 2 3" the first token is
    // "1;0.5;0", whose number ends at the ';', so red is 1 and the next tokens give 2 and 3.
    const TColorCase cases[] = {
        {"1 0.5 0", true, TVec4(1, 0.5f, 0, 1), {1, 1, 1, 1}},
        {"1,0.5,0,0.25", true, TVec4(1, 0.5f, 0, 0.25f), {1, 1, 1, 1}},
        {" \t0.1,,0.2\t 0.3  0.4 0.9 junk", true, TVec4(0.1f, 0.2f, 0.3f, 0.4f), {1, 1, 1, 1}},
        {"1 0", false, K_old, {1, 1, 1, 1}},           // too few: untouched
        {"", false, K_old, {1, 1, 1, 1}},
        {"1;0.5;0 2 3", true, TVec4(1, 2, 3, 1), {1, 1, 1, 1}}, // ';' is no separator
        {"1 x 0", false, TVec4(1, 0, 0, 1), {1, 0, 1, 1}},     // red and blue still read
        {"x 0.5 0.25", false, TVec4(0, 0.5f, 0.25f, 1), {0, 1, 1, 1}},
        {"0.2 0.3 0.4 y", false, TVec4(0.2f, 0.3f, 0.4f, 0), {1, 1, 1, 0}}, // bad alpha
        {"1e2 2abc 3", true, TVec4(100, 2, 3, 1), {1, 1, 1, 1}}, // trailing letters ignored
    };
    for (const TColorCase& c : cases) {
        SCOPED_TRACE(c.m_sIn);
        // Reset for each case, so that a value left by the previous text cannot pass for a result
        // of this one.
        TColor col = K_old;
        EXPECT_EQ(c.m_ok, s2color(c.m_sIn, col));
        for (int i = 0; i < 4; i++) {
            if (c.m_check[i]) {
                EXPECT_FLOAT_EQ(c.m_exp[i], col[i]) << "component " << i;
            }
        }
    }
}

//--------------------------------------------------------------------------
// s2vec
//--------------------------------------------------------------------------

TEST(VoUtilS2vec, Vec3)
{
    TVec3 d(7, 8, 9);
    // The number of tokens is checked before anything is written, so a short text leaves even the
    // components it does name unchanged.
    EXPECT_FALSE(s2vec("1 2", d));
    EXPECT_EQ(TVec3(7, 8, 9), d);

    EXPECT_TRUE(s2vec("1 2 3 4", d));
    EXPECT_EQ(TVec3(1, 2, 3), d);

    d = TVec3(7, 8, 9);
    // x is left unchecked because its own token failed; y and z must be untouched. This differs
    // from s2color, which goes on reading after a bad component.
    EXPECT_FALSE(s2vec("a 2 3", d));
    EXPECT_EQ(8.0f, d.y);
    EXPECT_EQ(9.0f, d.z);

    d = TVec3(7, 8, 9);
    EXPECT_FALSE(s2vec("1 b 3", d)); // stops at the failure: z keeps its value
    EXPECT_EQ(1.0f, d.x);
    EXPECT_EQ(9.0f, d.z);

    d = TVec3(7, 8, 9);
    EXPECT_FALSE(s2vec("1;2;3", d)); // one token
    EXPECT_EQ(TVec3(7, 8, 9), d);
    EXPECT_TRUE(s2vec("-1.5,\t2e-3 ,  4", d));
    EXPECT_FLOAT_EQ(-1.5f, d.x);
    EXPECT_FLOAT_EQ(0.002f, d.y);
    EXPECT_FLOAT_EQ(4.0f, d.z);
}

TEST(VoUtilS2vec, Vec2AndVec4)
{
    TVec2 d2(7, 8);
    EXPECT_FALSE(s2vec("5", d2));
    EXPECT_EQ(TVec2(7, 8), d2);
    EXPECT_TRUE(s2vec("5,6,7", d2));
    EXPECT_EQ(TVec2(5, 6), d2);

    TVec4 d4 = K_old;
    EXPECT_FALSE(s2vec("1 2 3", d4));
    expectVec(K_old, d4);
    EXPECT_TRUE(s2vec("1 2 3 4 5", d4));
    expectVec(TVec4(1, 2, 3, 4), d4);
    d4 = K_old;
    // The third token fails after x and y were stored, so y is 2 while w keeps its 7.
    EXPECT_FALSE(s2vec("1 2 x 4", d4));
    EXPECT_EQ(2.0f, d4.y);
    EXPECT_EQ(7.0f, d4.w);
}

//--------------------------------------------------------------------------
// toStr, vecConv
//--------------------------------------------------------------------------

TEST(VoUtilToStr, Texts)
{
    EXPECT_EQ("1,0.5,-2", toStr(TVec3(1, 0.5f, -2)));
    // Six significant digits, as a default stream prints them: 1234567 becomes 1.23457e+06, so a
    // large value does not survive a round trip through text.
    EXPECT_EQ("2.5,1.23457e+06", toStr(TVec2(2.5f, 1234567.0f)));
    EXPECT_EQ("0,-0.25,3,1e-07", toStr(TVec4(0, -0.25f, 3, 1e-7f)));
    EXPECT_EQ("0,0,0,1", toStr(TQuat(1, 0, 0, 0)));
    EXPECT_EQ("1,2,3,4", toStr(TQuat(4, 1, 2, 3))); // glm takes w first; text is x,y,z,w
}

TEST(VoUtilVecConv, Components)
{
    EXPECT_EQ(TVec2(1.5f, -2.0f), vecConv(TPos(1.5f, -2.0f)));
}

//--------------------------------------------------------------------------
// quatFromVecs
//--------------------------------------------------------------------------

bool isFiniteQuat(const TQuat& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// q is a unit quaternion that turns the direction of v0 into that of v1.
::testing::AssertionResult turnsInto(const TQuat& q, const TVec3& v0, const TVec3& v1, float tol)
{
    // Has to come first: a NaN compares false against both limits below, so a NaN quaternion would
    // otherwise be reported as a success.
    if (!isFiniteQuat(q))
        return ::testing::AssertionFailure() << "not finite: " << toStr(q);
    if (std::fabs(glm::length(q) - 1.0f) > 1e-5f)
        return ::testing::AssertionFailure() << "not unit: " << toStr(q);
    // Normalising both sides compares directions only, so callers may pass vectors of any length
    // except zero, which has no direction.
    const TVec3 got = q * glm::normalize(v0), want = glm::normalize(v1);
    // The distance between two unit vectors is close to their angle in radians when small, so a
    // tol of 1e-6 allows about a millionth of a radian.
    if (glm::length(got - want) > tol)
        return ::testing::AssertionFailure() << "q*v0 = " << toStr(got) << ", want " << toStr(want);
    return ::testing::AssertionSuccess();
}

// v turned by angle a about the unit axis n (Rodrigues), in double.
TVec3 turned(const TVec3& v, const TVec3& n, double a)
{
    // In float, cos(1e-7) is exactly 1 and the smallest angles would lose precision; rounding to
    // float happens once, on the result. As an example, x turned by pi/2 about z gives cos * x +
    // sin * y = (0, 1, 0).
    const glm::dvec3 dv(v), dn(n);
    return TVec3(dv * std::cos(a) + glm::cross(dn, dv) * std::sin(a) + dn * glm::dot(dn, dv) * (1 - std::cos(a)));
}

TEST(VoUtilQuatFromVecs, QuarterTurnAboutZ)
{
    // A quaternion holds the half angle: for 90 degrees, z = sin(45) and w = cos(45), both
    // 0.7071068.
    const TQuat q = quatFromVecs(TVec3(1, 0, 0), TVec3(0, 1, 0));
    EXPECT_NEAR(0.0f, q.x, 1e-7f);
    EXPECT_NEAR(0.0f, q.y, 1e-7f);
    EXPECT_NEAR(0.7071068f, q.z, 1e-6f);
    EXPECT_NEAR(0.7071068f, q.w, 1e-6f);
    EXPECT_TRUE(turnsInto(q, TVec3(1, 0, 0), TVec3(0, 1, 0), 1e-6f));
}

TEST(VoUtilQuatFromVecs, EqualDirectionsGiveIdentity)
{
    const TVec3 dirs[] = {TVec3(1, 0, 0), TVec3(0, -1, 0), glm::normalize(TVec3(1, 1, 1)),
                          glm::normalize(TVec3(0.3f, -0.2f, 0.9f)), TVec3(0, 0, 5)};
    for (const TVec3& v : dirs) {
        const TQuat q = quatFromVecs(v, v);
        // Exact comparison, not a tolerance: equal inputs must give the identity without rounding
        // residue, also for the vector of length 5.
        EXPECT_EQ(TQuat(1, 0, 0, 0), q) << toStr(v);
    }
}

TEST(VoUtilQuatFromVecs, OppositeDirectionsGiveHalfTurn)
{
    // The last vector lies almost on y without being on it; a cross product with the y axis would
    // have a length of only about 1e-4 there, a poor base for a rotation axis.
    const TVec3 dirs[] = {TVec3(1, 0, 0), TVec3(0, 1, 0), TVec3(0, 0, -1), glm::normalize(TVec3(1, 1, 1)),
                          glm::normalize(TVec3(-0.3f, 0.8f, 0.1f)), glm::normalize(TVec3(1e-4f, 1, 0))};
    for (const TVec3& v : dirs) {
        SCOPED_TRACE(toStr(v));
        // The cross product of v and -v is zero and names no axis. Infinitely many half turns are
        // right, so the checks accept any axis perpendicular to v instead of one fixed quaternion.
        const TQuat q = quatFromVecs(v, -v);
        EXPECT_TRUE(turnsInto(q, v, -v, 1e-6f));
        EXPECT_NEAR(0.0f, q.w, 1e-7f); // a half turn
        EXPECT_NEAR(0.0f, glm::dot(TVec3(q.x, q.y, q.z), v), 1e-6f); // about an axis perpendicular to v0
    }
}

// Unit inputs whose dot product rounds past 1 or -1 must not give NaN:
// normalised vectors one float step apart with a float dot product above 1.
TEST(VoUtilQuatFromVecs, RoundingPastUnitDot)
{
    // Guards against an empty test: if no candidate rounds above 1, the loop checks nothing and
    // the final assertion fails.
    bool found = false;
    for (int i = 1; i < 1000 && !found; i++) {
        const TVec3 v = glm::normalize(TVec3(0.1f * (float)i, 0.7f, 0.3f + 0.01f * (float)i));
        TVec3 w = v;
        // One float step up in y makes w slightly longer than v, enough for some candidates to
        // push the dot product above 1.
        w.y = std::nextafter(w.y, 2.0f);
        if (glm::dot(v, w) <= 1.0f || v == w)
            continue;
        found = true;
        SCOPED_TRACE(toStr(v));
        EXPECT_TRUE(turnsInto(quatFromVecs(v, w), v, w, 1e-6f));
        // Negating w mirrors the case to a dot product below -1, which exercises the opposite end
        // of the range.
        EXPECT_TRUE(turnsInto(quatFromVecs(v, -w), v, -w, 1e-6f));
    }
    ASSERT_TRUE(found) << "no unit vector with a dot product above 1 found";
}

TEST(VoUtilQuatFromVecs, NearParallelAndNearOpposite)
{
    const TVec3 bases[] = {TVec3(1, 0, 0), glm::normalize(TVec3(0.2f, -0.5f, 0.8f)), TVec3(0, 0, 1)};
    // Both ends are approached in steps. At 1e-7 the cosine differs from 1 by about 5e-15, far
    // below float resolution, so the dot product alone cannot tell such a pair from an equal one.
    const double angles[] = {1e-7, 1e-5, 1e-3, 0.1, K_pi - 0.1, K_pi - 1e-3, K_pi - 1e-5, K_pi - 1e-7};
    for (const TVec3& v0 : bases) {
        // Perpendicular to v0, so turning about n by a makes the angle between v0 and v1 equal to
        // a. The fixed second vector is parallel to none of the bases, which keeps the cross
        // product nonzero.
        const TVec3 n = glm::normalize(glm::cross(v0, TVec3(0.3f, 0.4f, 0.5f)));
        for (double a : angles) {
            const TVec3 v1 = glm::normalize(turned(v0, n, a));
            SCOPED_TRACE(toStr(v0) + " angle " + std::to_string(a));
            EXPECT_TRUE(turnsInto(quatFromVecs(v0, v1), v0, v1, 2e-6f));
        }
    }
}

TEST(VoUtilQuatFromVecs, RandomDirections)
{
    std::mt19937 rng(12345);
    std::normal_distribution<float> nd(0.0f, 1.0f);
    // Three normally distributed components, once normalised, spread evenly over the sphere;
    // uniform ones would crowd towards the corners of a cube.
    auto randDir = [&]() { return glm::normalize(TVec3(nd(rng), nd(rng), nd(rng))); };
    for (int i = 0; i < 2000; i++) {
        const TVec3 v0 = randDir();
        // Every fourth pair nearly opposite.
        const TVec3 v1 = (i % 4 == 0) ? glm::normalize(-v0 + 1e-4f * randDir()) : randDir();
        ASSERT_TRUE(turnsInto(quatFromVecs(v0, v1), v0, v1, 2e-6f)) << i;
    }
}

TEST(VoUtilQuatFromVecs, DegenerateInputsGiveIdentity)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const TVec3 vx(1, 0, 0);
    // None of these can be normalised to a finite direction. Each is tried as first and as second
    // argument, since either one alone must lead to the identity.
    const TVec3 bad[] = {TVec3(0, 0, 0), TVec3(nan, 0, 0), TVec3(0, inf, 0)};
    for (const TVec3& b : bad) {
        EXPECT_EQ(TQuat(1, 0, 0, 0), quatFromVecs(b, vx)) << toStr(b);
        EXPECT_EQ(TQuat(1, 0, 0, 0), quatFromVecs(vx, b)) << toStr(b);
    }
}

// Inputs that are not unit length: the result still turns one direction
// into the other.
TEST(VoUtilQuatFromVecs, NonUnitInputs)
{
    // The dot product is 1.5 although the angle is 45 degrees, so it is no cosine until divided by
    // the lengths 3 and 0.7071.
    const TVec3 v0(3, 0, 0), v1(0.5f, 0.5f, 0);
    const TQuat q = quatFromVecs(v0, v1);
    EXPECT_TRUE(turnsInto(q, v0, v1, 1e-6f));
    EXPECT_NEAR(0.3826834f, q.z, 1e-6f); // sin(pi/8): an eighth turn about +z
}

} // namespace
