// Pictures in memory, told apart by their first bytes.
#include "ctlImgDecode.h"

#include "ctlImgStb.h"

#include <cstring>

namespace ctl {

bool decodeImage(VoImg& img, const unsigned char* p, size_t n, unsigned long long maxBytes)
{
    static const unsigned char k_pngSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (n >= sizeof k_pngSig && std::memcmp(p, k_pngSig, sizeof k_pngSig) == 0)
        return decodePng(img, p, n, maxBytes);
    return CFormatAdp_stb::decode(img, p, n, maxBytes);
}

} // namespace ctl
