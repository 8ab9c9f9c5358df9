// Whole-frame image comparison for the scene tests.
//
//   votest::TFrame f = votest::readFrame(W, H);   // through VoRenderEng::readFramePixel
//   EXPECT_TRUE(votest::matchesRef("cube_lit", f));
//
// The reference is tests/scene/ref/<name>.png. With VOENG_UPDATE_REFS=1 in the
// environment the reference is written from the frame instead (see
// regen-refs.sh). A failed comparison writes <name>-actual.png and
// <name>-diff.png to $VOENG_TEST_OUT/scene/ so a person can look.
//
// Tolerance: red, green and blue may each differ by up to K_chanTol (alpha is
// not compared); up to K_badFraction of the pixels may differ more, which
// leaves room for edge pixels rasterised differently by another driver
// version but fails on a misplaced object, a wrong light or a wrong colour.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace votest {

constexpr int K_chanTol = 8;
constexpr double K_badFraction = 0.005;

struct TFrame {
    int w = 0;
    int h = 0;
    std::vector<unsigned char> rgba; // top row first, alpha forced to 255
};

// The bottom-left w x h pixels of the current frame buffer.
TFrame readFrame(int w, int h);

// RGB of the pixel at (x, y), counted from the top-left corner.
struct TRgb {
    int r, g, b;
};
TRgb pixelAt(const TFrame& f, int x, int y);

::testing::AssertionResult matchesRef(const std::string& name, const TFrame& f);
// The same comparison against a frame read earlier (want); name labels the
// message and the files written on failure.
::testing::AssertionResult matchesFrame(const std::string& name, const TFrame& want, const TFrame& f);

} // namespace votest
