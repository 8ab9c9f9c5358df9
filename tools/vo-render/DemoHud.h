// The demo's heads-up line: model name and triangle count in the window's
// top-left corner.
#pragma once

#include <Vo3d.h>

namespace vorender {

// Triangles of the model's device meshes, its child models included.
size_t countTriangles(const Vo3d::VoModel& model);

// "<name>  |  <n> triangles" at the top-left of a viewport of viewSize, in
// DejaVu Sans when Debian's font is installed, else in the built-in font.
ctl::Sp<Vo3d::VoText> makeHud(const Vo3d::VoModel& model, const ctl::TSize& viewSize);

} // namespace vorender
