// JPEG, BMP and TGA reader on stb_image (see ctlImgStb.h).
#include "ctlImgStb.h"

#include "ctlFileIn.h"
#include "ctlImgLimits.h"
#include "ctlImgLog.h"
#include "ctlJpegCheck.h"
#include "ctlStbImage.h"

#include <stb/stb_image.h>

#include <limits>
#include <memory>
#include <vector>

namespace ctl {

namespace {

// stbi_image_free is free: the block may also be handed to a BinBuf.
struct CStbFree {
    // Lets a unique_ptr own the decoder's block, so a return between decoding and the handover to
    // BinBuf still frees it.
    void operator()(unsigned char* p) const { stbi_image_free(p); }
};

// The whole file; false (logged) when it cannot be read.
bool readWhole(const string& sFile, std::vector<unsigned char>& bytes)
{
    switch (readWholeFile(sFile, bytes, K_IMG_MAX_FILE)) {
    case TE_fileRead::OK:
        // A file of zero bytes still reads with status OK, so emptiness is tested here to get its
        // own message.
        if (!bytes.empty())
            return true;
        logImgLoadErr("empty file");
        return false;
    case TE_fileRead::CannotOpen:
    case TE_fileRead::NotRegular: logImgLoadErr("cannot open the file"); return false;
    case TE_fileRead::TooLarge: logImgLoadErr("file too large"); return false;
    case TE_fileRead::OutOfMemory: logImgLoadErr("out of memory reading the file"); return false;
    case TE_fileRead::ReadError: break;
    }
    logImgLoadErr("cannot read the file");
    return false;
}

} // namespace

// The checks run from cheap to costly, and pixels are decoded last. img is first touched by
// takePixels, so the earlier returns leave it as it was.
bool CFormatAdp_stb::decode(VoImg& img, const unsigned char* p, size_t n, unsigned long long maxBytes)
{
    // stb takes the length as an int. A larger n would change its value in the casts below.
    if (n == 0 || n > (size_t)std::numeric_limits<int>::max()) {
        logImgLoadErr(n == 0 ? "empty file" : "file too large");
        return false;
    }
    const string sJpeg = jpegCheck(p, n);
    if (!sJpeg.empty()) {
        logImgLoadErr(sJpeg);
        return false;
    }
    int w = 0, h = 0, nComp = 0;
    stbFailureClear();
    // Reads the header only, so the size limit is applied before memory for the pixels is
    // requested.
    if (!stbi_info_from_memory(p, (int)n, &w, &h, &nComp)) {
        logImgLoadErr("not a readable JPEG, BMP or TGA file (" + stbFailureText() + ")");
        return false;
    }
    if (w <= 0 || h <= 0) {
        // The decoder lets a BMP file of height 0 through: a picture without pixels.
        logImgLoadErr("empty picture [" + v2s(w) + "x" + v2s(h) + "]");
        return false;
    }
    // Both sides are above 0 here, so the casts to unsigned keep their values.
    const string sTooLarge = checkImgSize((unsigned)w, (unsigned)h, maxBytes ? maxBytes : K_IMG_MAX_BYTES);
    if (!sTooLarge.empty()) {
        logImgLoadErr(sTooLarge);
        return false;
    }
    stbFailureClear();
    // The last argument asks for four channels whatever the file holds. nComp still receives the
    // file's own count, so it must not be used to size the block.
    std::unique_ptr<unsigned char, CStbFree> px(stbi_load_from_memory(p, (int)n, &w, &h, &nComp, 4));
    if (!px) {
        logImgLoadErr("decoding failed (" + stbFailureText() + ")");
        return false;
    }
    // stb allocates with malloc: its block becomes the picture's pixels.
    const TSize size((float)w, (float)h);
    BinBuf buf;
    // release() ends the unique_ptr's ownership, so the block has one owner at a time. The product
    // is formed in size_t: 640x480 gives 1228800 bytes.
    buf.adopt(px.release(), (size_t)w * (size_t)h * 4);
    if (!img.takePixels(std::move(buf), size)) {
        logImgLoadErr("out of memory for the picture");
        return false;
    }
    logInfo("Load VoImg Done.(size =[" + v2s2d(size) + "]");
    return true;
}

bool CFormatAdp_stb::loadFile(VoImg& img, const string& sFile)
{
    std::vector<unsigned char> bytes;
    // A failed read has already been logged, and && then keeps decode from adding a second
    // message.
    return readWhole(sFile, bytes) && decode(img, bytes.data(), bytes.size());
}

bool CFormatAdp_stb::saveFile(const VoImg&, const string& sFile) const
{
    logImgSaveErr("saving is not supported for '" + s2lower(sFileExt(sFile)) + "' files");
    return false;
}

} // namespace ctl
