// Scenes shared by the image tests, the leak test and the frame benchmark.
#pragma once

#include <Vo3d.h>

namespace votest {

// DejaVu Sans from Debian's fonts-dejavu-core (scripts/setup.sh installs it).
extern const char* const K_sDejaVu;

// A coloured cube in front of the default camera (which sits at the origin
// looking down -z), turned so that three faces show, lit by the scene's
// default light, aimed so that each face in view has its own shade.
ctl::Sp<Vo3d::VoScene> buildLitCubeScene();

// A size x size checkerboard of 8 x 8 cells, red and white, with a blue
// top-left cell so that a flipped or turned texture shows.
Vo3d::VoImg makeCheckerImage(int size);

} // namespace votest
