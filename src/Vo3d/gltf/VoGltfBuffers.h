// The bytes of a glTF document's buffers: the GLB file's binary chunk,
// base64 data: URIs and files beside the document. Every buffer view is
// checked against its buffer when the buffers load, so view() hands out
// only bytes that exist.
#pragma once

#include "VoGltfDoc.h"

namespace Vo3d {
namespace gltf {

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
    // "buffers[1].uri" or "bufferViews[4].byteLength".
    bool load(const TDoc& doc, const string& sFolder, TBytes glbBin, TFault& fault);

    // Buffer i: byteLength bytes (after a successful load).
    TBytes buffer(size_t i) const { return i < m_bufs.size() ? m_bufs[i] : TBytes(); }
    // The bytes of buffer view v (after a successful load).
    TBytes view(const TDoc& doc, size_t v) const;
    // Bytes held for the buffers (data URIs and files; a GLB chunk is not copied).
    size_t heldBytes() const;

private:
    std::vector<std::vector<uint8_t>> m_own;
    std::vector<TBytes> m_bufs;
};

} // namespace gltf
} // namespace Vo3d
