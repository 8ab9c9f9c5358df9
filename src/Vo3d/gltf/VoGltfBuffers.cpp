// The bytes of a document's buffers, and the check of every buffer view
// against them.
#include "VoGltfBuffers.h"

#include "VoGltfUri.h"
#include "ctl/ctlFileIn.h"

#include <new>

namespace Vo3d {
namespace gltf {

namespace {

// The bytes of a buffer given by its URI (a data: URI or a file), into own.
bool uriBytes(const TBuffer& buf, const string& sPath, const string& sFolder, std::vector<uint8_t>& own,
              TFault& fault)
{
    string sWhy;
    if (isDataUri(buf.m_sUri)) {
        string sMime;
        // fail() returns false, so a failed decode records its reason and makes the whole
        // expression false.
        return decodeDataUri(buf.m_sUri, own, sMime, sWhy) || fault.fail(sPath, sWhy);
    }
    string sFile;
    if (!resolveFileUri(buf.m_sUri, sFolder, sFile, sWhy))
        return fault.fail(sPath, sWhy + ": '" + buf.m_sUri + "'");
    // The limit is passed into the read, so a file that is too large comes back as its own result
    // and gets its own message.
    switch (ctl::readWholeFile(sFile, own, (size_t)K_maxReadBytes)) {
    case ctl::TE_fileRead::OK:
        return true;
    case ctl::TE_fileRead::TooLarge:
        return fault.fail(sPath, "file '" + buf.m_sUri + "' is larger than the reading limit");
    case ctl::TE_fileRead::OutOfMemory:
        return fault.fail(sPath, "out of memory reading file '" + buf.m_sUri + "'");
    default:
        return fault.fail(sPath, "cannot read file '" + buf.m_sUri + "'");
    }
}

// The bytes of buffer i: the GLB binary chunk or what its URI names.
bool bufferBytes(const TDoc& doc, size_t i, const string& sFolder, TBytes glbBin, std::vector<uint8_t>& own,
                 TBytes& out, TFault& fault)
{
    const TBuffer& buf = doc.m_buffers[i];
    const string sPath = pathAt("buffers", i);
    // A URI wins even for buffer 0 of a GLB file; the binary chunk is used only when the URI is
    // left out.
    if (buf.m_hasUri) {
        if (!uriBytes(buf, sPath + ".uri", sFolder, own, fault))
            return false;
        out = TBytes{own.data(), own.size()};
    } else if (i == 0 && glbBin.m_p) {
        out = glbBin;
    } else {
        return fault.fail(sPath, i == 0 ? "no uri, and the file has no GLB binary chunk"
                                        : "no uri (only buffer 0 of a GLB file may leave it out)");
    }
    // Compared in 64 bits before the cast below: once byteLength is known not to exceed a size_t
    // count, narrowing it loses nothing.
    if (out.m_n < buf.m_byteLength)
        return fault.fail(sPath + ".byteLength", "the buffer holds " + std::to_string(out.m_n) +
                                                     " bytes, fewer than byteLength " +
                                                     std::to_string(buf.m_byteLength));
    // Bytes beyond byteLength are cut off here, so the views are later measured against the
    // declared length. A chunk of 100 bytes with byteLength 98 counts as 98.
    out.m_n = (size_t)buf.m_byteLength;
    return true;
}

} // namespace

bool CBufferStore::load(const TDoc& doc, const string& sFolder, TBytes glbBin, TFault& fault)
{
    m_own.clear();
    m_bufs.clear();
    bool ok = false;
    try {
        // The order matters: checkViews() reads the sizes that loadBuffers() puts in m_bufs, and
        // it is skipped when loading has failed.
        ok = loadBuffers(doc, sFolder, glbBin, fault) && checkViews(doc, fault);
    } catch (const std::bad_alloc&) {
        ok = fault.fail("", "out of memory loading the buffers");
    }
    if (!ok) {
        // A failure may come after some buffers were stored, so both lists are emptied together
        // and no entry of m_bufs outlives the bytes it points to.
        m_own.clear();
        m_bufs.clear();
    }
    return ok;
}

bool CBufferStore::loadBuffers(const TDoc& doc, const string& sFolder, TBytes glbBin, TFault& fault)
{
    m_own.reserve(doc.m_buffers.size());
    m_bufs.reserve(doc.m_buffers.size());
    for (size_t i = 0; i < doc.m_buffers.size(); i++) {
        std::vector<uint8_t> own;
        TBytes bytes;
        if (!bufferBytes(doc, i, sFolder, glbBin, own, bytes, fault))
            return false;
        // Moving a vector hands over its heap block, so the pointer already taken in bytes stays
        // valid. When own is empty there is nothing to keep: bytes of the GLB chunk belong to the
        // caller, who must keep them alive while the store is in use.
        if (!own.empty())
            m_own.push_back(std::move(own)); // the bytes stay where they are
        // One entry is added per buffer, in document order, so a buffer's index in doc is also its
        // index here. m_own has no such match, since it skips buffers that own no bytes.
        m_bufs.push_back(bytes);
    }
    return true;
}

bool CBufferStore::checkViews(const TDoc& doc, TFault& fault) const
{
    for (size_t v = 0; v < doc.m_views.size(); v++) {
        const TBufferView& view = doc.m_views[v];
        const string sPath = pathAt("bufferViews", v);
        if (view.m_buffer >= m_bufs.size())
            return fault.fail(sPath + ".buffer", "no such buffer");
        const uint64_t len = m_bufs[view.m_buffer].m_n;
        const string sBuf = pathAt("buffers", view.m_buffer) + " (" + std::to_string(len) + " bytes)";
        // An offset equal to len passes; only a view of length 0 then fits.
        if (view.m_byteOffset > len)
            return fault.fail(sPath + ".byteOffset",
                              "byte " + std::to_string(view.m_byteOffset) + " is past the end of " + sBuf);
        // The offset was checked first, so the subtraction cannot wrap, whereas adding offset and
        // length could overflow. With len 100, offset 96 and length 8, 8 > 4 is a fault.
        if (view.m_byteLength > len - view.m_byteOffset)
            return fault.fail(sPath + ".byteLength", std::to_string(view.m_byteLength) + " bytes from byte " +
                                                         std::to_string(view.m_byteOffset) + " pass the end of " +
                                                         sBuf);
    }
    return true;
}

// An index or range that does not fit gives an empty TBytes with a null pointer instead of a
// fault. The result points into the buffer and is not a copy, so it is valid only until the store
// is loaded again or destroyed.
TBytes CBufferStore::view(const TDoc& doc, size_t v) const
{
    if (v >= doc.m_views.size() || doc.m_views[v].m_buffer >= m_bufs.size())
        return TBytes();
    const TBufferView& view = doc.m_views[v];
    const TBytes buf = m_bufs[view.m_buffer];
    // Checked by load(); checked again in case doc is not the document loaded.
    if (view.m_byteOffset > buf.m_n || view.m_byteLength > buf.m_n - view.m_byteOffset)
        return TBytes();
    return TBytes{buf.m_p + (size_t)view.m_byteOffset, (size_t)view.m_byteLength};
}

size_t CBufferStore::heldBytes() const
{
    size_t n = 0;
    for (const std::vector<uint8_t>& own : m_own)
        n += own.size();
    return n;
}

} // namespace gltf
} // namespace Vo3d
