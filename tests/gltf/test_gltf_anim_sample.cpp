// Sampling animation keys: each interpolation between and at keys, the
// ends held, rotations along the shorter arc and normalised.
#include "Vo3d/gltf/VoGltfAnimSample.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Vo3d;
using namespace Vo3d::gltf;

namespace {

TSamplerRead sampler(TE_interp interp, size_t width, std::vector<float> times, std::vector<float> values)
{
    TSamplerRead s;
    s.m_interp = interp;
    s.m_width = width;
    s.m_times = std::move(times);
    s.m_values = std::move(values);
    return s;
}

float at1(const TSamplerRead& s, float t)
{
    float v = 0.0f;
    sampleAt(s, t, false, &v);
    return v;
}

} // namespace

TEST(GltfAnimSample, ScalarsAtAndBetweenKeys)
{
    const TSamplerRead lin = sampler(TE_interp::Linear, 1, {1, 2, 4}, {10, 20, 0});
    const TSamplerRead step = sampler(TE_interp::Step, 1, {1, 2, 4}, {10, 20, 0});
    // Cubic: keys (0, 0) and (2, 1) with out-tangent 3 at the first key and
    // in-tangent -1 at the second: Hermite at u = 0.25 with dt = 2:
    // h10 = 0.140625, h01 = 0.15625, h11 = -0.046875.
    const TSamplerRead cub = sampler(TE_interp::Cubic, 1, {0, 2}, {0, 0, 3, -1, 1, 0});
    const float hermite = 0.140625f * 2 * 3 + 0.15625f * 1 + -0.046875f * 2 * -1;
    const struct {
        const TSamplerRead* s;
        float t, want;
    } cases[] = {
        {&lin, 0.0f, 10}, {&lin, 1.0f, 10}, {&lin, 1.5f, 15}, {&lin, 2.0f, 20}, {&lin, 3.0f, 10}, {&lin, 9.0f, 0},
        {&step, 1.9f, 10}, {&step, 2.0f, 20}, {&step, 3.9f, 20}, {&step, 4.0f, 0},
        {&cub, 0.5f, hermite}, {&cub, 2.0f, 1}, {&cub, -1.0f, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(at1(*c.s, c.t), c.want, 1e-5f) << "t = " << c.t;
}

TEST(GltfAnimSample, RotationsTakeTheShorterWayAndStayUnit)
{
    // +170 degrees to -170 degrees about z: through 180, not through 0.
    const float a = glm::radians(85.0f); // half angles
    const TSamplerRead s = sampler(TE_interp::Linear, 4, {0, 1},
                                   {0, 0, std::sin(a), std::cos(a), 0, 0, -std::sin(a), std::cos(a)});
    float q[4];
    sampleAt(s, 0.5f, true, q);
    const TQuat r(q[3], q[0], q[1], q[2]);
    EXPECT_NEAR(std::fabs(glm::angle(r)), glm::pi<float>(), 1e-3f);
    EXPECT_NEAR(glm::length(r), 1.0f, 1e-5f);

    // A spline through unit keys comes out unit too.
    const TSamplerRead c = sampler(TE_interp::Cubic, 4, {0, 1},
                                   {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0});
    sampleAt(c, 0.5f, true, q);
    EXPECT_NEAR(std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]), 1.0f, 1e-5f);
}

TEST(GltfAnimSample, ValuesStayFiniteNearTheEndsOfTheFloatRange)
{
    // A spline whose tangents times the key interval pass the float range
    // holds the earlier key; a blend of two huge keys does not overflow; a
    // quaternion of huge components is still made unit.
    const float big = 3e38f;
    const TSamplerRead cub = sampler(TE_interp::Cubic, 1, {0, 10}, {0, 5, big, big, 7, 0});
    EXPECT_FLOAT_EQ(at1(cub, 5.0f), 5.0f);
    const TSamplerRead lin = sampler(TE_interp::Linear, 1, {0, 1}, {big, big});
    EXPECT_FLOAT_EQ(at1(lin, 0.5f), big);
    const TSamplerRead rot = sampler(TE_interp::Linear, 4, {0, 1}, {big, big, 0, 0, big, big, 0, 0});
    float q[4];
    for (float t : {0.0f, 0.5f}) {
        sampleAt(rot, t, true, q);
        EXPECT_NEAR(q[0], 0.70710678f, 1e-5f) << t;
        EXPECT_NEAR(q[1], 0.70710678f, 1e-5f) << t;
    }
}
