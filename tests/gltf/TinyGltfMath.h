// Double-precision points and column-major 4 x 4 matrices of the reference
// geometry (TinyGltfWorld.h, TinyGltfPose.h).
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace votest {

using TPos3 = std::array<double, 3>;
using TMat4 = std::array<double, 16>; // column-major

TMat4 identityMat4();
// a * b: b applied first.
TMat4 mulMat4(const TMat4& a, const TMat4& b);
TPos3 transformPoint(const TMat4& m, double x, double y, double z);
// Every point of xyz (x, y, z after each other) through m, in place.
void transformPoints(const TMat4& m, std::vector<double>& xyz);
// Determinant of the upper-left 3 x 3.
double det3(const TMat4& m);

} // namespace votest
