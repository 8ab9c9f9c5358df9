/*
 * Saves a rendered frame as an image file and builds the numbered file names for a series of them.
 */
#include "FrameWriter.h"

#include <core/VoRenderEng.h>

#include <cstdio>
#include <vector>

using namespace ctl;
using namespace Vo3d;

namespace vorender {

bool writeFrame(int width, int height, const std::string& sFile)
{
    const size_t rowBytes = (size_t)width * 4;
    std::vector<TByte> pixels(rowBytes * (size_t)height);
    VoRenderEng::getInstance()->readFramePixel(width, height, pixels.data());

    // Read-back rows come bottom first; image rows go top first.
    VoImg img(TSize((float)width, (float)height));
    // The row copies below rely on both buffers having the same size.
    if (img.getBuf().size() != pixels.size())
        return false;
    // With height 3, image rows 0, 1, 2 take read-back rows 2, 1, 0.
    for (int y = 0; y < height; y++)
        img.getBuf().fill(&pixels[rowBytes * (size_t)(height - 1 - y)], rowBytes * (size_t)y, rowBytes);
    return img.saveFile(sFile);
}

std::string numberedName(const std::string& sFile, int idx)
{
    char num[16];
    std::snprintf(num, sizeof num, "_%04d", idx);
    size_t dot = sFile.rfind('.');
    size_t slash = sFile.find_last_of("/\\");
    // A dot before the last slash belongs to a folder: "a.b/out" becomes "a.b/out_0007".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return sFile + num;
    return sFile.substr(0, dot) + num + sFile.substr(dot);
}

} // namespace vorender
