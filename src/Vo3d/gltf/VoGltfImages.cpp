// Finding and decoding the pictures of a glTF document.
#include "VoGltfImages.h"

#include "VoGltfUri.h"
#include "ctl/ctlFileIn.h"
#include "ctl/ctlImgDecode.h"
#include "ctl/ctlImgLimits.h"

#include <algorithm>

namespace Vo3d {
namespace gltf {

namespace {

bool findSource(const TImage& im, size_t i, const TDoc& doc, const CBufferStore& bufs, const string& sFolder,
                TImgSource& src, TFault& fault)
{
    const string sPath = pathAt("images", i);
    src.m_sName = !im.m_sName.empty() ? im.m_sName : sPath;
    if (!im.m_hasUri) {
        src.m_bytes = bufs.view(doc, im.m_bufferView);
        return true;
    }
    string sWhy, sMime;
    if (isDataUri(im.m_sUri)) {
        return decodeDataUri(im.m_sUri, src.m_own, sMime, sWhy) || fault.fail(sPath + ".uri", sWhy);
    }
    src.m_sName = im.m_sUri;
    return resolveFileUri(im.m_sUri, sFolder, src.m_sFile, sWhy) || fault.fail(sPath + ".uri", sWhy);
}

std::unique_ptr<VoImg> decodeOne(const TImgSource& src, uint64_t maxBytes)
{
    std::vector<unsigned char> fileBytes;
    const uint8_t* p = src.m_bytes.m_p;
    size_t n = src.m_bytes.m_n;
    if (!src.m_sFile.empty()) {
        if (readWholeFile(src.m_sFile, fileBytes, K_IMG_MAX_FILE) != TE_fileRead::OK) {
            logErr("Load VoImg Failed: --cannot read the file [" + src.m_sFile + "]");
            return nullptr;
        }
        p = fileBytes.data();
        n = fileBytes.size();
    } else if (!src.m_own.empty()) {
        p = src.m_own.data();
        n = src.m_own.size();
    }
    std::unique_ptr<VoImg> pImg(new VoImg());
    if (!p || !decodeImage(*pImg, p, n, maxBytes))
        return nullptr;
    return pImg;
}

} // namespace

bool findImageSources(const TDoc& doc, const CBufferStore& bufs, const string& sFolder,
                      const std::vector<bool>& isUsed, std::vector<TImgSource>& out, TFault& fault)
{
    out.clear();
    out.resize(doc.m_images.size());
    for (size_t i = 0; i < doc.m_images.size(); i++) {
        out[i].m_isUsed = i < isUsed.size() && isUsed[i];
        if (!findSource(doc.m_images[i], i, doc, bufs, sFolder, out[i], fault))
            return false;
    }
    return true;
}

void decodeImages(const std::vector<TImgSource>& srcs, uint64_t maxBytes, std::vector<TImgRead>& imgs)
{
    imgs.resize(srcs.size());
    uint64_t left = maxBytes;
    for (size_t i = 0; i < srcs.size(); i++) {
        imgs[i].m_sName = srcs[i].m_sName;
        if (!srcs[i].m_isUsed)
            continue;
        if (left < 4) { // not one pixel (0 would mean the decoders' own limit)
            logErr("Load VoImg Failed: --the file's pictures pass " + std::to_string(maxBytes >> 20) +
                   " MiB [" + srcs[i].m_sName + "]");
            continue;
        }
        imgs[i].m_pImg = decodeOne(srcs[i], std::min<uint64_t>(left, K_IMG_MAX_BYTES));
        if (imgs[i].m_pImg)
            left -= imgs[i].m_pImg->getBuf().size();
    }
}

} // namespace gltf
} // namespace Vo3d
