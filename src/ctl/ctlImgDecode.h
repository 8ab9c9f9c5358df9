// Pictures held in memory (e.g. embedded in a model file), decoded by
// their content rather than a file name: the PNG reader for the PNG
// signature, the JPEG, BMP and TGA reader for anything else. The same
// checks, size limits and log lines as reading the picture's file.
#pragma once

#include <ctl.h>

namespace ctl {

// Decodes the PNG file png (n bytes) into img as RGBA8; false (logged)
// on any failure. maxBytes: the most bytes of RGBA (0: the usual limit).
bool decodePng(VoImg& img, const unsigned char* png, size_t n, unsigned long long maxBytes = 0);
// Any picture the engine reads; false (logged) on any failure.
bool decodeImage(VoImg& img, const unsigned char* p, size_t n, unsigned long long maxBytes = 0);

} // namespace ctl
