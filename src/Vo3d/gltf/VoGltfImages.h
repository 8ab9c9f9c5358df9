// The pictures of a glTF document: where each one's bytes are (a file
// beside the document, a data: URI, a buffer view), then decoding them,
// possibly on a thread of their own. A URI that leaves the document's
// folder or a bad data: URI refuses the file; a picture that cannot be read
// or decoded only logs and draws white, as a missing OBJ texture does.
#pragma once

#include "VoGltfRead.h"
#include "VoGltfBuffers.h"

#include <atomic>

namespace Vo3d {
namespace gltf {

struct TImgSource {
    string m_sName;                // for the log: the URI, or the image's name or path
    string m_sFile;                // a file to read, or
    std::vector<uint8_t> m_own;    // decoded data: URI bytes, or
    TBytes m_bytes;                // bytes in a buffer
    bool m_isUsed = false;         // a texture in use shows it
};

// The sources of every image; those of unused images are only checked.
bool findImageSources(const TDoc& doc, const CBufferStore& bufs, const string& sFolder,
                      const std::vector<bool>& isUsed, std::vector<TImgSource>& out, TFault& fault);
// Decodes the used images into imgs (one entry per image; null where a
// picture did not decode or is not used), within maxBytes of RGBA for them
// all: a picture past what is left is not decoded (logged, it draws
// white), so that a small file cannot ask for endless pictures (images may
// share their bytes). Threads share the work: each work() call takes the
// next picture nobody took until none is left (or stop()); with several
// threads the limit may be passed by what the pictures decoding at that
// moment hold.
class CImageQueue {
public:
    CImageQueue(const std::vector<TImgSource>& srcs, uint64_t maxBytes, std::vector<TImgRead>& imgs);
    // No exception leaves: out of memory leaves the pictures out (logged).
    void work();
    void stop() { m_next = m_srcs.size(); }

private:
    void decode(size_t i);

    const std::vector<TImgSource>& m_srcs;
    std::vector<TImgRead>& m_imgs;
    const uint64_t m_maxBytes;
    std::atomic<size_t> m_next{0};
    std::atomic<uint64_t> m_left;
};

} // namespace gltf
} // namespace Vo3d
