// Image files that readers must refuse cleanly, as bytes, shared by the
// image and model tests.
#pragma once

#include <string>
#include <vector>

namespace votest {

// A 120-byte progressive JPEG (8 x 8, one component) whose Huffman table
// segment lists two codes in a length that holds one: the header reads,
// decoding then fails on a path where the decoder records no reason of its
// own (it once crashed the reader, which turned the missing text into a
// string).
inline std::vector<unsigned char> jpegFailsWithoutReason()
{
    std::vector<unsigned char> b = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
    b.insert(b.end(), 64, 0x01);
    const unsigned char rest[] = {0xFF, 0xC2, 0x00, 0x0B, 0x08, 0x00, 0x08, 0x00, 0x08, 0x01, 0x01, 0x11, 0x00,
                                  0xFF, 0xC4, 0x00, 0x14, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0xFF, 0xDA, 0x00,
                                  0x08, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x40, 0x7F, 0xFF, 0xD9};
    b.insert(b.end(), rest, rest + sizeof(rest));
    return b;
}

// The error line the image reader logs for it.
inline std::string jpegFailsWithoutReasonLine()
{
    return "ctl:ERROR:Load VoImg Failed: --decoding failed (unknown decoder error)\n";
}

} // namespace votest
