// Common-case PNG decoding (see the header): a walk over the chunks that
// checks each one and gathers the pixel data, lodepng's inflater, and the
// five row filters undone into the picture's block.
#include "ctlPngCommon.h"

#include <ctl.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace ctl {

namespace {

// Slice-by-8 tables of the reflected CRC-32 polynomial.
struct TCrcTables {
    uint32_t t[8][256];
    TCrcTables()
    {
        for (uint32_t n = 0; n < 256; n++) {
            uint32_t c = n;
            for (int k = 0; k < 8; k++)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][n] = c;
        }
        for (int k = 1; k < 8; k++)
            for (uint32_t n = 0; n < 256; n++)
                t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
    }
};

uint32_t be32(const unsigned char* p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | (uint32_t)p[3];
}

uint32_t le32(const unsigned char* p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

bool isLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The chunks after IHDR up to IEND, each checked (length within the file,
// letters for a type, its CRC), their pixel data appended to idat and the
// metadata chunks read into state by lodepng. False for anything this path
// does not take: a bad chunk, a critical chunk other than IDAT and IEND, no
// IDAT, no IEND.
bool gatherChunks(const unsigned char* png, size_t n, lodepng::State& state, std::vector<unsigned char>& idat)
{
    size_t pos = 33; // signature (8) and IHDR (25), which lodepng_inspect checked
    bool hasIdat = false;
    while (n - pos >= 12) {
        const unsigned char* c = png + pos;
        const uint32_t len = be32(c);
        if (len > 0x7FFFFFFFu || len > n - pos - 12)
            return false;
        if (!isLetter(c[4]) || !isLetter(c[5]) || !isLetter(c[6]) || !isLetter(c[7]))
            return false;
        if (pngCrc32(c + 4, (size_t)len + 4) != be32(c + 8 + len))
            return false;
        if (lodepng_chunk_type_equals(c, "IEND"))
            return hasIdat;
        if (lodepng_chunk_type_equals(c, "IDAT")) {
            idat.insert(idat.end(), c + 8, c + 8 + len);
            hasIdat = true;
        } else if (!(c[4] & 0x20)) {
            return false; // PLTE, a second IHDR, an unknown critical chunk
        } else if (lodepng_inspect_chunk(&state, pos, png, n) != 0) {
            return false;
        }
        pos += (size_t)len + 12;
    }
    return false;
}

inline uint8_t paeth(int a, int b, int c)
{
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc)
        return (uint8_t)a;
    return (uint8_t)(pb <= pc ? b : c);
}

// Undoes one row's filter: s the filtered bytes (rb of them), prev the row
// above as unfiltered (zeros for the first row), into o. B: bytes a pixel.
template <int B> bool unfilterRow(unsigned char* o, const unsigned char* s, const unsigned char* prev, size_t rb,
                                  unsigned char filter)
{
    switch (filter) {
    case 0: std::memcpy(o, s, rb); return true;
    case 1:
        std::memcpy(o, s, B);
        for (size_t i = B; i < rb; i++)
            o[i] = (uint8_t)(s[i] + o[i - B]);
        return true;
    case 2:
        for (size_t i = 0; i < rb; i++)
            o[i] = (uint8_t)(s[i] + prev[i]);
        return true;
    case 3:
        for (size_t i = 0; i < B; i++)
            o[i] = (uint8_t)(s[i] + (prev[i] >> 1));
        for (size_t i = B; i < rb; i++)
            o[i] = (uint8_t)(s[i] + ((o[i - B] + prev[i]) >> 1));
        return true;
    case 4:
        for (size_t i = 0; i < B; i++)
            o[i] = (uint8_t)(s[i] + prev[i]);
        for (size_t i = B; i < rb; i += B)
            for (size_t k = i; k < i + B; k++)
                o[k] = (uint8_t)(s[k] + paeth(o[k - B], prev[k], prev[k - B]));
        return true;
    default: return false;
    }
}

// h rows of rb bytes from the inflated scanlines (a filter byte before each
// row) into out, rows back to back.
template <int B> bool unfilterRows(unsigned char* out, const unsigned char* scan, size_t rb, unsigned h)
{
    const std::vector<unsigned char> zeros(rb, 0);
    const unsigned char* prev = zeros.data();
    for (unsigned y = 0; y < h; y++) {
        const unsigned char* s = scan + (size_t)y * (rb + 1);
        unsigned char* o = out + (size_t)y * rb;
        if (!unfilterRow<B>(o, s + 1, prev, rb, s[0]))
            return false;
        prev = o;
    }
    return true;
}

} // namespace

uint32_t pngCrc32(const unsigned char* p, size_t n)
{
    static const TCrcTables s_tab;
    const auto& t = s_tab.t;
    uint32_t c = 0xFFFFFFFFu;
    for (; n >= 8; p += 8, n -= 8) {
        const uint32_t a = le32(p) ^ c, b = le32(p + 4);
        c = t[7][a & 0xFF] ^ t[6][(a >> 8) & 0xFF] ^ t[5][(a >> 16) & 0xFF] ^ t[4][a >> 24] ^ t[3][b & 0xFF] ^
            t[2][(b >> 8) & 0xFF] ^ t[1][(b >> 16) & 0xFF] ^ t[0][b >> 24];
    }
    for (; n > 0; p++, n--)
        c = t[0][(c ^ *p) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

unsigned char* decodePngCommon(const unsigned char* png, size_t n, lodepng::State& state, unsigned w, unsigned h)
{
    const LodePNGColorMode& c = state.info_png.color;
    if (state.info_png.interlace_method != 0 || c.bitdepth != 8 || (c.colortype != LCT_RGB && c.colortype != LCT_RGBA))
        return nullptr;
    const int bpp = c.colortype == LCT_RGBA ? 4 : 3;
    const size_t rb = (size_t)w * (size_t)bpp;
    std::vector<unsigned char> idat;
    idat.reserve(n); // the pixel data is most of the file
    if (!gatherChunks(png, n, state, idat))
        return nullptr;
    unsigned char* pScan = nullptr;
    size_t nScan = 0;
    const unsigned err = lodepng_zlib_decompress(&pScan, &nScan, idat.data(), idat.size(), &state.decoder.zlibsettings);
    const BinBuf::TBlock scan(pScan); // lodepng's block, from malloc
    if (err != 0 || nScan != (rb + 1) * h)
        return nullptr;
    BinBuf::TBlock out(static_cast<TByte*>(std::malloc((size_t)w * h * 4)));
    if (!out)
        return nullptr;
    const bool isOk = bpp == 4 ? unfilterRows<4>(out.get(), scan.get(), rb, h) : unfilterRows<3>(out.get(), scan.get(), rb, h);
    return isOk ? out.release() : nullptr;
}

} // namespace ctl
