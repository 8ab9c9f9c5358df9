// An animation of a glTF file evaluated at one time, on tinygltf's data in
// double precision: the reference the engine's animation is compared with.
//
// The time is clamped to 0..duration, the duration being the largest key
// time of the animation's sampler inputs. Each channel takes its sampler's
// value at that time: before the first key the first value, after the last
// the last; at a key its value; between keys STEP holds the earlier value,
// LINEAR interpolates (rotations: slerp of the normalised quaternions along
// the shorter arc), CUBICSPLINE is the Hermite spline of (in-tangent, value,
// out-tangent) keys with the tangents scaled by the key interval. Rotations
// come out normalised. Channels without a node, and paths other than
// translation, rotation, scale and weights, are left out.
#pragma once

#include <tiny_gltf.h>

#include <string>
#include <vector>

namespace votest {

// What an animation sets on one node; empty: not animated.
struct TNodeAnim {
    std::vector<double> m_t, m_r, m_s; // translation, rotation (x, y, z, w), scale
    std::vector<double> m_weights;      // morph weights
};

// The largest key time of animation anim's sampler inputs.
bool animationDuration(const tinygltf::Model& model, int anim, double& duration, std::string& sErr);

// Animation anim at time t: one TNodeAnim per node of the model. False with
// sErr when a sampler or channel cannot be evaluated (indices out of range,
// values that do not match the keys, an unknown interpolation).
bool animateNodes(const tinygltf::Model& model, int anim, double t, std::vector<TNodeAnim>& nodes, std::string& sErr);

// Keys at times (increasing), values of n components per key (three per key
// for "CUBICSPLINE": in-tangent, value, out-tangent), interpolated at t by
// sInterp ("STEP", "LINEAR", "CUBICSPLINE"); isRotation: values are
// quaternions. Empty for an unknown interpolation, or values that are not
// n (x 3) per key.
std::vector<double> sampleKeys(const std::vector<double>& times, const std::vector<double>& values, size_t n,
                               const std::string& sInterp, bool isRotation, double t);

} // namespace votest
