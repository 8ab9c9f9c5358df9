// libFuzzer target: any bytes as a TGA file. The decoder tells formats
// apart by content and tries TGA last: inputs that start like a JPEG or a
// BMP file are changed at their first byte so that every input is read as
// a TGA file.
#include "VoFuzzSupport.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t n)
{
    if (n < 1)
        return 0;
    std::vector<uint8_t> d(pData, pData + n);
    if (d[0] == 0xFF || d[0] == 'B')
        d[0] = 0;
    vofuzz::runImg(d.data(), d.size());
    return 0;
}
