// UTF-8 decoding for text layout.
#include "VoUtf8.h"

namespace Vo3d {

namespace {

struct TLead {
    int len;       // bytes in the sequence
    uint32_t bits; // payload bits of the lead byte
    uint32_t min;  // smallest code point this length may encode
};

TLead leadOf(unsigned char b)
{
    if (b < 0x80)
        return {1, b, 0};
    if ((b & 0xE0) == 0xC0)
        return {2, b & 0x1Fu, 0x80};
    if ((b & 0xF0) == 0xE0)
        return {3, b & 0x0Fu, 0x800};
    if ((b & 0xF8) == 0xF0)
        return {4, b & 0x07u, 0x10000};
    return {0, 0, 0};
}

} // namespace

uint32_t utf8Next(const char*& p, const char* end)
{
    const TLead lead = leadOf((unsigned char)*p);
    if (lead.len == 1)
        return (unsigned char)*p++;
    if (lead.len == 0 || end - p < lead.len) {
        p++;
        return K_cpReplacement;
    }
    uint32_t cp = lead.bits;
    for (int i = 1; i < lead.len; i++) {
        const unsigned char c = (unsigned char)p[i];
        if ((c & 0xC0) != 0x80) {
            p++;
            return K_cpReplacement;
        }
        cp = (cp << 6) | (c & 0x3Fu);
    }
    if (cp < lead.min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        p++;
        return K_cpReplacement;
    }
    p += lead.len;
    return cp;
}

} // namespace Vo3d
