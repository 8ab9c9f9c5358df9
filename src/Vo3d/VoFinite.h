// Whether every component of a vector or quaternion is a finite number.
#pragma once

#include <Vo3d.h>

#include <cmath>

namespace Vo3d {

inline bool isFinite(const TVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool isFinite(const TQuat& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

} // namespace Vo3d
