// JPEG (baseline and progressive), BMP and TGA reading through stb_image,
// registered under "jpg", "jpeg", "jpe", "bmp" and "tga" for every
// extension a program has not given a reader of its own. Files are read
// whole, their header is checked against the size limits of
// ctlImgLimits.h, JPEG files also by jpegCheck (ctlJpegCheck.h), before
// anything is decoded. Pictures come out as RGBA, rows top first; JPEG
// EXIF orientation is not applied. Saving these formats is not supported.
#pragma once

#include <ctl.h>

namespace ctl {

class CFormatAdp_stb : public VoImg::CFormatAdp {
public:
    bool loadFile(VoImg& img, const string& sFile) override;
    bool saveFile(const VoImg& img, const string& sFile) const override;

    // Decodes a whole file already in memory into img; false (logged,
    // img unchanged) on any failure, also for a picture of more than
    // maxBytes of RGBA (0: the usual limit).
    static bool decode(VoImg& img, const unsigned char* p, size_t n, unsigned long long maxBytes = 0);
    // The extensions the reader serves.
    static const char* extensions() { return "jpg jpeg jpe bmp tga"; }
};

} // namespace ctl
