// libFuzzer target: any bytes as an OBJ file.
#include "VoFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t n)
{
    vofuzz::runObj(pData, n);
    return 0;
}
