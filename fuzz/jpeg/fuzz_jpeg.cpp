// libFuzzer target: any bytes as a JPEG file: the first two bytes are made
// the start-of-image marker, so that the decoder takes every input as JPEG.
#include "VoFuzzSupport.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t n)
{
    if (n < 2)
        return 0;
    std::vector<uint8_t> d(pData, pData + n);
    d[0] = 0xFF, d[1] = 0xD8;
    vofuzz::runImg(d.data(), d.size());
    return 0;
}
