// Size limits every image reader checks in the file's header, before it
// decodes anything: untrusted files must not ask for absurd amounts of
// memory.
#pragma once

#include <ctl.h>

namespace ctl {

constexpr unsigned K_IMG_MAX_SIDE = 16384;                   // pixels per side
constexpr unsigned long long K_IMG_MAX_BYTES = 256ull << 20; // decoded RGBA bytes
// Larger files hold no picture within those limits worth reading.
constexpr size_t K_IMG_MAX_FILE = (size_t)256 << 20;

// "" when a w x h picture is within the limits (maxBytes of RGBA at
// most), else the reason.
inline string checkImgSize(unsigned long long w, unsigned long long h, unsigned long long maxBytes = K_IMG_MAX_BYTES)
{
    if (w <= K_IMG_MAX_SIDE && h <= K_IMG_MAX_SIDE && w * h * 4 <= maxBytes)
        return "";
    // Whole MiB as such; a limit that is not (what is left of a budget) in bytes.
    const string sBytes = maxBytes % (1ull << 20) == 0 ? v2s(maxBytes >> 20) + " MiB" : v2s(maxBytes) + " bytes";
    return "image too large [" + v2s(w) + "x" + v2s(h) + "], limit is " + v2s(K_IMG_MAX_SIDE) + " pixels per side and " +
           sBytes + " of RGBA";
}

} // namespace ctl
