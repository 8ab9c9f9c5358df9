// Animations evaluated at one time (see TinyGltfAnimation.h).
#include "TinyGltfAnimation.h"

#include "TinyGltfWorld.h"

#include <algorithm>
#include <cmath>

namespace votest {

namespace {

using tinygltf::Model;
using TValue = std::vector<double>;

// Returns false, so a caller can set the message and leave in one return statement.
bool animFail(std::string& sErr, const char* sWhat)
{
    sErr = sWhat;
    return false;
}

// Element `at` of n components.
TValue element(const TValue& v, size_t at, size_t n)
{
    // v must hold at least (at + 1) * n values. With n = 3, element 2 is values 6 to 8.
    return TValue(v.begin() + (std::ptrdiff_t)(at * n), v.begin() + (std::ptrdiff_t)((at + 1) * n));
}

void normalise(TValue& q)
{
    double len = 0;
    for (const double c : q)
        len += c * c;
    len = std::sqrt(len);
    // A zero quaternion stays zero instead of becoming NaN.
    if (len > 0)
        for (double& c : q)
            c /= len;
}

// wa * a + wb * b.
TValue blend(const TValue& a, double wa, const TValue& b, double wb)
{
    TValue out(a.size());
    for (size_t i = 0; i < a.size(); i++)
        out[i] = wa * a[i] + wb * b[i];
    return out;
}

// Of unit quaternions, along the shorter arc: b's sign follows the dot
// product's; nearly equal ones are blended linearly.
TValue slerp(TValue a, TValue b, double u)
{
    // Unit length makes the dot product below the cosine of the angle between the two.
    normalise(a);
    normalise(b);
    double d = 0;
    for (size_t i = 0; i < 4; i++)
        d += a[i] * b[i];
    // q and -q are the same rotation. A dot product of -0.8 flips b and continues with acos(0.8),
    // the shorter way round.
    const double sign = d < 0 ? -1.0 : 1.0;
    // Rounding can lift the dot product of unit quaternions just above 1, where acos gives NaN.
    d = std::min(std::fabs(d), 1.0);
    // sin(angle) goes to 0 here and would be divided by. The linear blend may be slightly off unit
    // length, which sampleKeys() corrects.
    if (d > 1 - 1e-12)
        return blend(a, 1 - u, b, sign * u);
    const double angle = std::acos(d), s = std::sin(angle);
    return blend(a, std::sin(angle * (1 - u)) / s, b, sign * std::sin(angle * u) / s);
}

// Between keys k and k + 1 of (in-tangent, value, out-tangent) triples of n
// components, td apart, at u in 0..1.
TValue hermite(const TValue& values, size_t k, size_t n, double td, double u)
{
    // At u = 0.5 the two values weigh 0.5 each, and the tangents td * 0.125 and td * -0.125.
    const double u2 = u * u, u3 = u2 * u;
    // Key k's triple starts at element 3k, so the segment needs its value and out-tangent, then
    // the in-tangent and value of the next key: elements 4, 5, 6 and 7 for k = 1.
    const TValue vk = element(values, 3 * k + 1, n), bk = element(values, 3 * k + 2, n);
    const TValue ak1 = element(values, 3 * k + 3, n), vk1 = element(values, 3 * k + 4, n);
    TValue out(n);
    for (size_t i = 0; i < n; i++)
        out[i] = (2 * u3 - 3 * u2 + 1) * vk[i] + td * (u3 - 2 * u2 + u) * bk[i] + (-2 * u3 + 3 * u2) * vk1[i] +
                 td * (u3 - u2) * ak1[i];
    return out;
}

bool isKnownInterpolation(const std::string& s) { return s == "STEP" || s == "LINEAR" || s == "CUBICSPLINE"; }

// Components per key of a channel's path on node; 0: a path left out.
size_t pathComponents(const Model& model, const tinygltf::Node& node, const std::string& sPath)
{
    if (sPath == "translation" || sPath == "scale")
        return 3;
    if (sPath == "rotation")
        return 4;
    // Weights have one component per morph target, counted on the mesh's first primitive.
    if (sPath != "weights" || node.mesh < 0 || (size_t)node.mesh >= model.meshes.size() ||
        model.meshes[(size_t)node.mesh].primitives.empty())
        return 0;
    return model.meshes[(size_t)node.mesh].primitives[0].targets.size();
}

TValue& pathValue(TNodeAnim& a, const std::string& sPath)
{
    // Any other path would land in m_weights, so applyChannel() first drops paths for which
    // pathComponents() gives 0.
    return sPath == "translation" ? a.m_t : sPath == "rotation" ? a.m_r : sPath == "scale" ? a.m_s : a.m_weights;
}

bool applyChannel(const Model& model, const tinygltf::Animation& a, const tinygltf::AnimationChannel& c, double t,
                  std::vector<TNodeAnim>& nodes, std::string& sErr)
{
    if (c.target_node < 0)
        return true;
    if ((size_t)c.target_node >= model.nodes.size())
        return animFail(sErr, "channel node out of range");
    const bool isWeights = c.target_path == "weights";
    const size_t n = pathComponents(model, model.nodes[(size_t)c.target_node], c.target_path);
    // 0 covers two cases: an unsupported path is skipped, while weights with nothing to morph are
    // an error.
    if (n == 0)
        return isWeights ? animFail(sErr, "weights channel on a node without morph targets") : true;
    if (c.sampler < 0 || (size_t)c.sampler >= a.samplers.size())
        return animFail(sErr, "channel sampler out of range");
    const tinygltf::AnimationSampler& s = a.samplers[(size_t)c.sampler];
    if (!isKnownInterpolation(s.interpolation))
        return animFail(sErr, "unknown interpolation");
    TValue times, values;
    if (!readAccessor(model, s.input, times, sErr) || !readAccessor(model, s.output, values, sErr))
        return false;
    // n is above 0 here and the interpolation is known, so an empty result means there are no keys
    // or the value count is wrong.
    TValue v = sampleKeys(times, values, n, s.interpolation, c.target_path == "rotation", t);
    if (v.empty())
        return animFail(sErr, "sampler output does not match its keys");
    // When two channels drive the same path of a node, the later one wins.
    pathValue(nodes[(size_t)c.target_node], c.target_path) = std::move(v);
    return true;
}

} // namespace

TValue sampleKeys(const TValue& times, const TValue& values, size_t n, const std::string& sInterp, bool isRotation,
                  double t)
{
    const bool isCubic = sInterp == "CUBICSPLINE";
    const size_t perKey = isCubic ? 3 : 1;
    // Two rotation keys need 8 values for LINEAR and 24 for CUBICSPLINE. This check keeps the
    // element() calls below in range.
    if (!isKnownInterpolation(sInterp) || times.empty() || n == 0 || values.size() != times.size() * perKey * n)
        return {};
    const auto value = [&](size_t k) { return element(values, k * perKey + (isCubic ? 1 : 0), n); };
    const size_t last = times.size() - 1;
    TValue out;
    // Settling both ends first leaves t strictly between two keys, so key k + 1 exists below. A
    // single key is handled here too.
    if (t <= times[0]) {
        out = value(0);
    } else if (t >= times[last]) {
        out = value(last);
    } else {
        // upper_bound finds the first key later than t, and the one before it is k. For keys 0, 1,
        // 2 and t = 1 that gives k = 1 and u = 0. As times[k] <= t < times[k + 1], td is above 0.
        const size_t k = (size_t)(std::upper_bound(times.begin(), times.end(), t) - times.begin()) - 1;
        const double td = times[k + 1] - times[k], u = (t - times[k]) / td;
        if (sInterp == "STEP")
            out = value(k);
        else if (isCubic)
            out = hermite(values, k, n, td, u);
        else
            out = isRotation ? slerp(value(k), value(k + 1), u) : blend(value(k), 1 - u, value(k + 1), u);
    }
    // A Hermite blend of quaternions is generally not of unit length, and stored keys need not be
    // either.
    if (isRotation)
        normalise(out);
    return out;
}

bool animationDuration(const Model& model, int anim, double& duration, std::string& sErr)
{
    if (anim < 0 || (size_t)anim >= model.animations.size())
        return animFail(sErr, "animation out of range");
    // Starting from 0 keeps the duration from being negative. Samplers that no channel uses count
    // as well.
    duration = 0;
    for (const tinygltf::AnimationSampler& s : model.animations[(size_t)anim].samplers) {
        TValue times;
        if (!readAccessor(model, s.input, times, sErr))
            return false;
        for (const double k : times)
            duration = std::max(duration, k);
    }
    return true;
}

bool animateNodes(const Model& model, int anim, double t, std::vector<TNodeAnim>& nodes, std::string& sErr)
{
    // Every node starts empty, which later means "keep the file's own value".
    nodes.assign(model.nodes.size(), TNodeAnim());
    double duration = 0;
    if (!animationDuration(model, anim, duration, sErr))
        return false;
    t = std::min(std::max(t, 0.0), duration);
    const tinygltf::Animation& a = model.animations[(size_t)anim];
    for (const tinygltf::AnimationChannel& c : a.channels)
        if (!applyChannel(model, a, c, t, nodes, sErr))
            return false;
    return true;
}

} // namespace votest
