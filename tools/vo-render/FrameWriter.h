// Reads the current frame back and writes it as a PNG, top row first.
#pragma once

#include <string>

namespace vorender {

// False (after logging) when the file cannot be written.
bool writeFrame(int width, int height, const std::string& sFile);
// "out.png", 7 -> "out_0007.png"
std::string numberedName(const std::string& sFile, int idx);

} // namespace vorender
