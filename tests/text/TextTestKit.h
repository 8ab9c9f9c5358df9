// Shared pieces of the text and render-target tests: the Debian font, a
// cube whose faces each show the whole texture, and a frame renderer.
#pragma once

#include <Vo3d.h>
#include <core/VoRenderAdpStd.h>

#include "ImageRef.h"
#include "SceneBuilders.h"
#include "SceneHarness.h"

#include <string>

namespace votest {

// Surface size of the text and render-target GL tests.
constexpr int K_textW = 200;
constexpr int K_textH = 120;

// A TFont naming that file by its absolute path.
ctl::Sp<const Vo3d::VoText::TFont> dejaVu(int fontSize = 0);

// A cube of half edge `half` around the origin whose six faces each map the
// texture from (0, 0) to (1, 1), with outward normals.
Vo3d::VoMeshData makeTexturedCube(float half);

// Builds the window's scenes with build, runs frames through the window
// manager (window init, scene init, sub-scene init, a frame with everything
// drawn) on a surface of w x h, reads the frame and releases the windows.
TFrame renderFrame(const std::string& sResDir, int w, int h, BuilderWindow::TBuild build, const Vo3d::TColor& bk);

// Pixels of f (a rectangle from (x0, y0) of w x h, top-left origin) whose
// colour is within tol of c in every channel.
int countNear(const TFrame& f, int x0, int y0, int w, int h, TRgb c, int tol);

// The pixels of a render target (RGBA8, bottom row first), read through its
// framebuffer; the framebuffer binding is put back.
std::vector<uint8_t> readTarget(const Vo3d::CTargetTexAdpStd& t);

// Pixels of an RGBA8 block whose colour is within tol of c in every channel.
int countNear(const std::vector<uint8_t>& px, TRgb c, int tol);

} // namespace votest
