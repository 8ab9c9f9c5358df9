// Small animated glTF files for the tests and the benchmark, each with a
// motion whose result is easy to tell by hand. Every mesh is unlit red
// (its colour shows as it is) and lies in the plane z = 0.
#pragma once

#include "VoGltfWriter.h"

namespace votest {

// A cube of half size 0.25 whose node moves from (-1, 0, 0) at t = 0 to
// (1, 0, 0) at t = 1 (animation "move"), with keys of interp (a cubic
// spline with zero tangents: at the origin at t = 0.5 as well).
voasset::CGltfWriter movingCubeFile(voasset::EInterpolation interp);

// A bar 0.2 wide from y = -1 to y = 1, skinned to two joints: "lower" at
// (0, -1, 0) carries the vertices below y = 0, "upper" (its child, at
// (0, 0, 0)) those above, half and half at y = 0. Animation "bend" turns
// "upper" a quarter turn about +z from t = 0 to t = 1, so that the upper
// half ends along -x. The skinned node itself is translated by (10, 0, 0),
// which must not move the bar. Joints as 8- or 16-bit indices, weights as
// normalized bytes or floats.
voasset::CGltfWriter bentArmFile(bool isSmallJoints);

// A square from (-0.5, -0.5) to (0.5, 0.5) with one morph target moving
// every vertex by (0, 1, 0); animation "rise" takes its weight from 0 at
// t = 0 to 1 at t = 1.
voasset::CGltfWriter risingSquareFile();

// A square grid from (-0.5, -0.5) to (0.5, 0.5) of cells x cells quads
// (U32 indices), facing +z through its node's quarter turn about x, with
// one morph target moving it by (0, 1, 0) in the world; animation "rise"
// as risingSquareFile's.
voasset::CGltfWriter risingGridFile(int cells);

} // namespace votest
