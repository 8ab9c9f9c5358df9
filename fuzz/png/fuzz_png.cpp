// libFuzzer target: any bytes as a PNG file, loaded through VoImg::loadFile
// (the format registry, the header's size limits, the decoder's output
// bound). Inputs are written to a file of this process's own first.
#include "VoFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t n)
{
    vofuzz::runPngFile(pData, n);
    return 0;
}
