// The value of an animation sampler at a time: keys held (STEP), blended
// (LINEAR; rotations by spherical interpolation along the shorter way) or
// on a cubic Hermite spline (CUBICSPLINE, tangents scaled by the key
// interval). Before the first key the first value holds, after the last
// the last; a time equal to a key gives that key's value exactly.
// Rotations come out as unit quaternions. Values stay finite: a blend of
// keys near the ends of the float range that would leave it holds the
// earlier key's value.
#pragma once

#include "VoGltfAnimRead.h"

namespace Vo3d {
namespace gltf {

// s.m_width values into out. isRotation: the values are quaternions
// (x, y, z, w).
void sampleAt(const TSamplerRead& s, float t, bool isRotation, float* out);

// Spherical interpolation of unit quaternions a to b by u in 0..1, along
// the shorter of the two arcs; nearly equal ones are blended linearly.
TQuat slerpShortest(const TQuat& a, const TQuat& b, float u);

} // namespace gltf
} // namespace Vo3d
