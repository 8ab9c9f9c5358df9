// The bytes of a glTF document's buffers: the GLB file's binary chunk,
// base64 data: URIs and files beside the document. Every buffer view is
// checked against its buffer when the buffers load, so view() hands out
// only bytes that exist.
#pragma once

#include "VoGltfDoc.h"

namespace Vo3d {
namespace gltf {

// The most bytes read for one thing: a buffer file or data URI, or the
// values of one accessor as the engine holds them. Far above any sane
// model, low enough that a 32-bit process can still try to hold it; a file
// that claims more is refused before anything is allocated.
constexpr uint64_t K_maxReadBytes = uint64_t(1) << 30;

struct TBytes {
    const uint8_t* m_p = nullptr;
    size_t m_n = 0;
};

class CBufferStore {
public:
    // Loads every buffer of doc: one without a URI is the GLB binary chunk
    // glbBin (buffer 0 only; none when the file is not a GLB), a "data:" URI
    // is decoded, any other URI is a file in sFolder (see VoGltfUri.h). A
    // buffer must hold at least its byteLength (extra bytes are ignored:
    // GLB chunks are padded), and every buffer view must lie inside its
    // buffer (64-bit arithmetic). Faults name the JSON path, e.g.
    // "buffers[1].uri" or "bufferViews[4].byteLength". A data: URI's media
    // type is not checked (its bytes are the buffer whatever it says).
    // After a fault the store holds nothing.
    bool load(const TDoc& doc, const string& sFolder, TBytes glbBin, TFault& fault);

    // Buffer i: byteLength bytes (after a successful load).
    TBytes buffer(size_t i) const { return i < m_bufs.size() ? m_bufs[i] : TBytes(); }
    // The bytes of buffer view v (after a successful load).
    TBytes view(const TDoc& doc, size_t v) const;
    // Bytes held for the buffers (data URIs and files; a GLB chunk is not copied).
    size_t heldBytes() const;

private:
    bool loadBuffers(const TDoc& doc, const string& sFolder, TBytes glbBin, TFault& fault);
    bool checkViews(const TDoc& doc, TFault& fault) const;

    std::vector<std::vector<uint8_t>> m_own;
    std::vector<TBytes> m_bufs;
};

} // namespace gltf
} // namespace Vo3d
