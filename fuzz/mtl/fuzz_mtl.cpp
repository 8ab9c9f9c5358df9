// libFuzzer target: any bytes as an MTL file.
#include "VoFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t n)
{
    vofuzz::runMtl(pData, n);
    return 0;
}
