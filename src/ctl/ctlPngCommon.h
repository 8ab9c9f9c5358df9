// The common kind of PNG file (8-bit RGB or RGBA, not interlaced) decoded
// in fewer passes than lodepng's general decoder: chunk checksums by a
// table eight bytes at a time, the rows unfiltered straight into the
// picture's block. lodepng still inflates the pixel data and reads every
// metadata chunk, so the result is lodepng's, byte for byte.
// Anything else, and anything doubtful (a bad checksum, a chunk out of
// place, a size that does not add up), is left to lodepng's own decoder,
// which then decodes it the same way or names the fault in its words.
#pragma once

#include <lodepng.h>

#include <cstddef>
#include <cstdint>

namespace ctl {

// png: the whole file (n bytes); state: after lodepng_inspect of it, with
// the inflater's settings (output bound) in place; w x h: its size.
// Returns a malloc'ed block of w * h * 4 bytes holding RGBA rows, or for
// an RGB file its RGB rows (w * 3 bytes each) from the start; the tRNS
// colour key, if any, is in state.info_png.color. nullptr: not taken.
unsigned char* decodePngCommon(const unsigned char* png, size_t n, lodepng::State& state, unsigned w, unsigned h);

// CRC-32 of PNG chunks (and zlib's), for n bytes at p.
uint32_t pngCrc32(const unsigned char* p, size_t n);

} // namespace ctl
