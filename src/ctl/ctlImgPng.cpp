// PNG adapter on lodepng: RGBA, 8 bits per channel. Input files are
// untrusted: the header is inspected and oversized pictures are refused
// before anything is decoded.
#include "ctlFileIn.h"
#include "ctlImgDecode.h"
#include "ctlImgLimits.h"
#include "ctlImgLog.h"
#include "ctlPngCommon.h"

#include <lodepng.h>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>

namespace ctl {

namespace {

// Checks the header of png against the size caps and bounds the inflated
// data to what such a picture needs (guards against compression bombs).
// Returns "" when decoding may go ahead (w x h: the picture's size), else
// the reason.
string checkHeader(const unsigned char* png, size_t n, unsigned long long maxBytes, lodepng::State& state, unsigned& w,
                   unsigned& h)
{
    unsigned err = lodepng_inspect(&w, &h, &state, png, n);
    if (err)
        return lodepng_error_text(err);
    string sTooLarge = checkImgSize(w, h, maxBytes ? maxBytes : K_IMG_MAX_BYTES);
    if (!sTooLarge.empty())
        return sTooLarge;
    // Filtered scanlines: one filter byte per row plus the row bytes; doubled
    // for the interlaced passes' padding.
    unsigned long long bpp = lodepng_get_bpp(&state.info_png.color);
    unsigned long long nRaw = (unsigned long long)h * (((unsigned long long)w * bpp + 7) / 8 + 1);
    state.decoder.zlibsettings.max_output_size = (size_t)(nRaw * 2 + 1024);
    return "";
}

// An 8-bit RGB picture decodes in its own layout and is widened to RGBA in
// place: lodepng's own conversion would take one pass and one picture-sized
// block more. Pixels of the tRNS colour key get alpha 0, as lodepng gives
// them.
bool isRgb8(const LodePNGColorMode& c) { return c.colortype == LCT_RGB && c.bitdepth == 8; }

// Widens nPx RGB pixels at the start of p (a block of nPx * 4 bytes) to
// RGBA, last pixel first, so that no pixel is overwritten before it is read.
void widenRgb8InPlace(TByte* p, size_t nPx, const LodePNGColorMode& c)
{
    for (size_t i = nPx; i-- > 0;) {
        const TByte r = p[i * 3], g = p[i * 3 + 1], b = p[i * 3 + 2];
        const bool isKey = c.key_defined && r == c.key_r && g == c.key_g && b == c.key_b;
        TByte* d = p + i * 4;
        d[3] = isKey ? 0 : 255;
        d[2] = b;
        d[1] = g;
        d[0] = r;
    }
}

// The decoder's block as the picture's pixels (lodepng allocates with
// malloc): RGBA is taken over as it is, RGB grown to RGBA first.
bool takeDecoded(VoImg& img, unsigned char* pRaw, unsigned w, unsigned h, bool isRgb, const LodePNGColorMode& c)
{
    const size_t nPx = (size_t)w * h;
    if (isRgb) {
        unsigned char* pGrown = static_cast<unsigned char*>(std::realloc(pRaw, nPx * 4));
        if (!pGrown) {
            std::free(pRaw);
            return false;
        }
        pRaw = pGrown;
        widenRgb8InPlace(pRaw, nPx, c);
    }
    BinBuf buf;
    buf.adopt(pRaw, nPx * 4);
    return img.takePixels(std::move(buf), TSize((float)w, (float)h));
}

// lodepng's general decoder, from a fresh state: RGB pictures in their own
// layout, everything else as RGBA. Returns its error code.
unsigned decodeGeneral(const unsigned char* png, size_t n, unsigned long long maxBytes, lodepng::State& state,
                       unsigned char** pRaw, unsigned& w, unsigned& h)
{
    state = lodepng::State();
    checkHeader(png, n, maxBytes, state, w, h);
    state.info_raw.colortype = isRgb8(state.info_png.color) ? LCT_RGB : LCT_RGBA;
    state.info_raw.bitdepth = 8;
    return lodepng_decode(pRaw, &w, &h, &state, png, n);
}

} // namespace

bool decodePng(VoImg& img, const unsigned char* png, size_t n, unsigned long long maxBytes)
{
    lodepng::State state;
    unsigned w = 0, h = 0;
    string sWhy = checkHeader(png, n, maxBytes, state, w, h);
    if (!sWhy.empty()) {
        logImgLoadErr(sWhy);
        return false;
    }
    unsigned char* pRaw = decodePngCommon(png, n, state, w, h);
    if (!pRaw) {
        const unsigned err = decodeGeneral(png, n, maxBytes, state, &pRaw, w, h);
        if (err || !pRaw) {
            std::free(pRaw);
            logImgLoadErr(lodepng_error_text(err ? err : 83)); // 83: memory allocation failed
            return false;
        }
    }
    if (!takeDecoded(img, pRaw, w, h, isRgb8(state.info_png.color), state.info_png.color)) {
        logImgLoadErr("out of memory for the picture");
        return false;
    }
    logInfo("Load VoImg Done.(size =[" + v2s2d(img.size()) + "]");
    return true;
}

bool CFormatAdp_png::loadFile(VoImg& img, const string& sFile)
{
    try {
        std::vector<unsigned char> png;
        // A file that does not open leaves png empty: the decoder reports it.
        switch (readWholeFile(sFile, png, K_IMG_MAX_FILE)) {
        case TE_fileRead::TooLarge: logImgLoadErr("file too large"); return false;
        case TE_fileRead::ReadError: logImgLoadErr("cannot read the file"); return false;
        case TE_fileRead::OutOfMemory: logImgLoadErr("out of memory reading the file"); return false;
        case TE_fileRead::OK:
        case TE_fileRead::CannotOpen:
        case TE_fileRead::NotRegular: break;
        }
        return decodePng(img, png.data(), png.size());
    } catch (const std::exception&) {
        logImgLoadErr("out of memory reading the file");
        return false;
    }
}

bool CFormatAdp_png::saveFile(const VoImg& img, const string& sFile) const
{
    TSize size = img.size();
    // A PNG has at least one pixel per side (the codec would write an empty
    // picture that no decoder reads), and sides above the load limit could
    // not be read back.
    if (!(size.w >= 1.0f && size.w <= (float)K_IMG_MAX_SIDE && size.h >= 1.0f && size.h <= (float)K_IMG_MAX_SIDE)) {
        logImgSaveErr("image size [" + v2s2d(size) + "] out of range");
        return false;
    }
    unsigned w = (unsigned)size.w, h = (unsigned)size.h;
    size_t nBytes = (size_t)w * h * 4;
    if (img.getBuf().size() < nBytes) {
        logImgSaveErr("the picture has no pixels for its size");
        return false;
    }
    try {
        std::vector<unsigned char> png;
        unsigned err = lodepng::encode(png, nBytes ? img.getBuf().getBuf() : nullptr, w, h, LCT_RGBA, 8);
        if (!err)
            err = lodepng::save_file(png, sFile);
        if (err) {
            logImgSaveErr(lodepng_error_text(err));
            return false;
        }
        return true;
    } catch (const std::exception&) {
        logImgSaveErr("out of memory encoding the picture");
        return false;
    }
}

} // namespace ctl
