// Sampling animation keys.
#include "VoGltfAnimSample.h"

#include <algorithm>
#include <cmath>

namespace Vo3d {
namespace gltf {

namespace {

TQuat quatAt(const float* p) { return TQuat(p[3], p[0], p[1], p[2]); }

// q made unit (scaled down first, so that huge components do not
// overflow the length); no direction at all gives the identity.
TQuat unitQuat(const TQuat& q)
{
    const float m = std::max(std::max(std::fabs(q.x), std::fabs(q.y)), std::max(std::fabs(q.z), std::fabs(q.w)));
    return m > 0.0f && std::isfinite(m) ? glm::normalize(q / m) : TQuat(1.0f, 0.0f, 0.0f, 0.0f);
}

void putQuat(const TQuat& q, float* out)
{
    const TQuat u = unitQuat(q);
    out[0] = u.x;
    out[1] = u.y;
    out[2] = u.z;
    out[3] = u.w;
}

// Start of key k's value (Cubic: past its in-tangent).
const float* valueOf(const TSamplerRead& s, size_t k)
{
    const size_t w = s.m_width;
    return s.m_interp == TE_interp::Cubic ? &s.m_values[(3 * k + 1) * w] : &s.m_values[k * w];
}

void cubic(const TSamplerRead& s, size_t k, float u, float dt, float* out)
{
    const size_t w = s.m_width;
    const float* v0 = &s.m_values[(3 * k + 1) * w];
    const float* b0 = &s.m_values[(3 * k + 2) * w]; // out-tangent of key k
    const float* a1 = &s.m_values[(3 * k + 3) * w]; // in-tangent of key k + 1
    const float* v1 = &s.m_values[(3 * k + 4) * w];
    const float u2 = u * u, u3 = u2 * u;
    const float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
    for (size_t i = 0; i < w; i++)
        out[i] = h00 * v0[i] + h10 * dt * b0[i] + h01 * v1[i] + h11 * dt * a1[i];
}

} // namespace

TQuat slerpShortest(const TQuat& a, const TQuat& b0, float u)
{
    TQuat b = b0;
    float d = glm::dot(a, b);
    if (d < 0.0f) {
        b = -b;
        d = -d;
    }
    if (d > 0.9995f)
        return glm::normalize(a * (1.0f - u) + b * u);
    const float th = std::acos(std::min(d, 1.0f));
    const float sn = std::sin(th);
    return a * (std::sin((1.0f - u) * th) / sn) + b * (std::sin(u * th) / sn);
}

void sampleAt(const TSamplerRead& s, float t, bool isRotation, float* out)
{
    const size_t w = s.m_width, n = s.m_times.size();
    if (n == 0 || w == 0)
        return;
    // k: the last key at or before t.
    const size_t up = (size_t)(std::upper_bound(s.m_times.begin(), s.m_times.end(), t) - s.m_times.begin());
    const float* p = nullptr;
    if (up == 0)
        p = valueOf(s, 0);
    else if (up == n || s.m_interp == TE_interp::Step || s.m_times[up - 1] == t)
        p = valueOf(s, up - 1);
    if (p) {
        if (isRotation)
            putQuat(quatAt(p), out);
        else
            std::copy(p, p + w, out);
        return;
    }
    const size_t k = up - 1;
    const float dt = s.m_times[k + 1] - s.m_times[k];
    const float u = (t - s.m_times[k]) / dt;
    if (s.m_interp == TE_interp::Cubic) {
        cubic(s, k, u, dt, out);
        if (isRotation)
            putQuat(quatAt(out), out);
    } else if (isRotation) {
        putQuat(slerpShortest(unitQuat(quatAt(valueOf(s, k))), unitQuat(quatAt(valueOf(s, k + 1))), u), out);
    } else {
        const float* a = valueOf(s, k);
        const float* b = valueOf(s, k + 1);
        for (size_t i = 0; i < w; i++)
            out[i] = a[i] * (1.0f - u) + b[i] * u;
    }
    // Keys near the ends of the float range (or huge tangents) can blend
    // past it: such a value holds the earlier key instead.
    if (!std::all_of(out, out + w, [](float x) { return std::isfinite(x); })) {
        const float* p0 = valueOf(s, k);
        if (isRotation)
            putQuat(quatAt(p0), out);
        else
            std::copy(p0, p0 + w, out);
    }
}

} // namespace gltf
} // namespace Vo3d
