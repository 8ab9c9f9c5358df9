// The crate sample: a model written the way common exporters write them,
// for the full reading mode (VoModel::TObjMode::Full).
//
// crate.obj: a crate of quads whose top uses another material than its
// sides, an octagonal barrel written with relative indices (smoothed sides
// without normals, octagon caps), and a concave arrow of "v" corners;
// material names with spaces. crate.mtl: "map_Kd" lines with options and a
// backslash in the path. textures/wood planks.jpg: the planks texture (a
// file name with a space).
#pragma once

#include <string>

namespace voasset {

// Writes the three files into sDir (ending in "/"); false when one cannot
// be written.
bool writeCrateSample(const std::string& sDir);

} // namespace voasset
