// A walk over a JPEG file's segments, before the decoder sees it.
//
// Debian's stb_image (v2.27) trusts two things in a JPEG file that a
// broken or hostile file can get wrong: a Huffman table segment (DHT) may
// declare more than 256 codes, which the decoder writes past its tables,
// and a scan may use a Huffman table the file never defined, which the
// decoder reads from uninitialised memory. This walk goes through the file
// the way that decoder does (the marker chain, stray bytes skipped, each
// scan's entropy-coded data up to the next real marker) and refuses such
// files. Anything else it leaves to the decoder, which reports it.
#pragma once

#include <ctl.h>

#include <cstddef>

namespace ctl {

// "" when the bytes are no JPEG file or have neither fault, else the reason.
string jpegCheck(const unsigned char* p, size_t n);

} // namespace ctl
