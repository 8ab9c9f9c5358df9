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

// Turns each image of the document into a source record, then decodes the used ones from a queue
// that several threads may share. A source is a file path, bytes decoded from a data: URI or bytes
// of a buffer view, and decoding tries them in that order. Threads claim indices from one atomic
// counter and charge each picture to one atomic byte budget. The queue keeps references to the
// sources and results, so both must outlive it.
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
        // fileBytes is declared outside this branch because p points into it until the decoding is
        // done.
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
    // p is null when no source gave bytes, for example a data: URI that decoded to nothing.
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
        // Swapping with an empty vector releases the memory, where clear() would keep the
        // capacity.
        if (!out[i].m_isUsed)
            std::vector<uint8_t>().swap(out[i].m_own); // checked; its bytes are not needed
    }
    return true;
}

CImageQueue::CImageQueue(const std::vector<TImgSource>& srcs, uint64_t maxBytes, std::vector<TImgRead>& imgs)
    : m_srcs(srcs), m_imgs(imgs), m_maxBytes(maxBytes), m_left(maxBytes)
{
    // Sized once before any work() call, so threads write to separate entries and nothing moves
    // under them.
    m_imgs.resize(srcs.size());
    for (size_t i = 0; i < srcs.size(); i++)
        m_imgs[i].m_sName = srcs[i].m_sName;
}

void CImageQueue::work()
{
    for (size_t i = m_next++; i < m_srcs.size(); i = m_next++) {
        // The try sits inside the loop so that running out of memory costs one picture and the
        // thread goes on to the next.
        try {
            decode(i);
        } catch (const std::bad_alloc&) {
            logErr("Load VoImg Failed: --out of memory for the picture [" + m_srcs[i].m_sName + "]");
        }
    }
}

void CImageQueue::decode(size_t i)
{
    if (!m_srcs[i].m_isUsed)
        return;
    const uint64_t left = m_left;
    if (left < 4) { // not one pixel (0 would mean the decoders' own limit)
        logErr("Load VoImg Failed: --the file's pictures pass " + std::to_string(m_maxBytes >> 20) + " MiB [" +
               m_srcs[i].m_sName + "]");
        return;
    }
    m_imgs[i].m_pImg = decodeOne(m_srcs[i], std::min<uint64_t>(left, K_IMG_MAX_BYTES));
    if (!m_imgs[i].m_pImg)
        return;
    const uint64_t n = m_imgs[i].m_pImg->getBuf().size();
    uint64_t cur = m_left;
    // A failed exchange reloads cur, so no other thread's charge is lost. If two threads see 100
    // left and each decodes 80, the budget goes 100, 20, 0; without the clamp the unsigned
    // subtraction would wrap to a huge allowance.
    while (!m_left.compare_exchange_weak(cur, cur > n ? cur - n : 0)) {
    }
}

} // namespace gltf
} // namespace Vo3d
