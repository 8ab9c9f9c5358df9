// libFuzzer target: any bytes as a BMP file: the first two bytes are made "BM", so
// that the decoder takes every input as a BMP file.
#include "VoFuzzSupport.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t n)
{
    if (n < 2)
        return 0;
    std::vector<uint8_t> d(pData, pData + n);
    d[0] = 'B', d[1] = 'M';
    vofuzz::runImg(d.data(), d.size());
    return 0;
}
