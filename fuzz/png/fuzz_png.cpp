// libFuzzer target: any bytes as a PNG file, loaded through VoImg::loadFile
// (the format registry, the header's size limits, the decoder's output
// bound). Inputs are written to a file of this process's own first.
// Whatever the engine's PNG decoding (its common-case path included)
// decodes must be what lodepng's own decoder makes of the same bytes.
#include "VoFuzzSupport.h"

#include "ctl/ctlImgDecode.h"

#include <lodepng.h>

#include <cstring>

namespace {

void checkAsLodepng(const uint8_t* pData, size_t n)
{
    ctl::VoImg img;
    if (!ctl::decodePng(img, pData, n))
        return;
    std::vector<unsigned char> ref;
    unsigned w = 0, h = 0;
    vofuzz::check(lodepng::decode(ref, w, h, pData, n, LCT_RGBA, 8) == 0);
    vofuzz::check(ref.size() == img.getBuf().size());
    vofuzz::check(ref.empty() || std::memcmp(ref.data(), img.getBuf().getBuf(), ref.size()) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t n)
{
    vofuzz::runPngFile(pData, n);
    checkAsLodepng(pData, n);
    return 0;
}
