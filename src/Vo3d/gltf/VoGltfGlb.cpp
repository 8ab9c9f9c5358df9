// Splitting a GLB file into its JSON and BIN chunks.
#include "VoGltfGlb.h"

#include "VoGltfLe.h"

namespace Vo3d {
namespace gltf {

namespace {

// Checks a GLB file's header, then walks its chunks in a loop, handing each payload to one
// function that enforces the chunk order. The header's length, once checked against the file,
// bounds the walk. The JSON and BIN results are set from pointers into the caller's bytes, so
// those bytes must stay in place while they are used.
constexpr uint32_t K_glbMagic = 0x46546C67; // "glTF"
constexpr uint32_t K_chunkJson = 0x4E4F534A;
constexpr uint32_t K_chunkBin = 0x004E4942;
constexpr size_t K_glbHeader = 12;
constexpr size_t K_chunkHeader = 8;

bool glbFault(TFault& fault, const string& sWhy) { return fault.fail("", "GLB: " + sWhy); }

// The header's total length, checked against the file's n bytes.
bool glbLength(const uint8_t* p, size_t n, size_t& len, TFault& fault)
{
    if (n < K_glbHeader)
        return glbFault(fault, "file of " + std::to_string(n) + " bytes is shorter than the 12-byte header");
    if (leU32(p) != K_glbMagic)
        return glbFault(fault, "no \"glTF\" magic");
    const uint32_t version = leU32(p + 4);
    if (version != 2)
        return glbFault(fault, "version " + std::to_string(version) + " (only 2 is read)");
    const uint32_t total = leU32(p + 8);
    // Later checks compare with this length alone, so it must not exceed n. With n = 100 and total
    // = 80 the last 20 bytes are never looked at.
    if (total > n)
        return glbFault(fault, "header length " + std::to_string(total) + " exceeds the file (" + std::to_string(n) +
                                   " bytes)");
    if (total < K_glbHeader)
        return glbFault(fault, "header length " + std::to_string(total) + " is shorter than the header");
    len = total;
    return true;
}

// Files the chunk at index iChunk (JSON first, then at most one BIN).
bool takeChunk(uint32_t type, size_t iChunk, TBytes data, TBytes& json, TBytes& bin, TFault& fault)
{
    if (iChunk == 0) {
        if (type != K_chunkJson)
            return glbFault(fault, "the first chunk is not JSON");
        if (data.m_n == 0)
            return glbFault(fault, "empty JSON chunk");
        json = data;
    } else if (type == K_chunkJson) {
        return glbFault(fault, "a second JSON chunk (chunk " + std::to_string(iChunk) + ")");
    } else if (type == K_chunkBin) {
        // Index 1 is the one place for BIN, which also refuses a second BIN. A skipped chunk of
        // unknown type still counts, so BIN after it is refused too.
        if (iChunk != 1)
            return glbFault(fault, "BIN chunk out of place (chunk " + std::to_string(iChunk) + ")");
        bin = data;
    }
    return true;
}

} // namespace

bool isGlb(const uint8_t* p, size_t n) { return p && n >= 4 && leU32(p) == K_glbMagic; }

bool splitGlb(const uint8_t* p, size_t n, TBytes& json, TBytes& bin, TFault& fault)
{
    json = TBytes();
    bin = TBytes();
    size_t len = 0;
    if (!glbLength(p, n, len, fault))
        return false;
    size_t pos = K_glbHeader;
    for (size_t iChunk = 0; pos < len; iChunk++) {
        if (len - pos < K_chunkHeader)
            return glbFault(fault, "chunk header at byte " + std::to_string(pos) + " cut short by the end of the file");
        const uint32_t chunkLen = leU32(p + pos);
        const uint32_t type = leU32(p + pos + 4);
        pos += K_chunkHeader;
        // Subtracting keeps the test free of overflow, as pos is at most len here: with len = 100
        // and pos = 20, a chunkLen of 400 fails against 80.
        if (chunkLen > len - pos)
            return glbFault(fault, "chunk length " + std::to_string(chunkLen) + " exceeds the file");
        if (!takeChunk(type, iChunk, TBytes{p + pos, chunkLen}, json, bin, fault))
            return false;
        pos += chunkLen;
    }
    // A header length of exactly 12 gets here without one pass of the loop.
    if (!json.m_p)
        return glbFault(fault, "no JSON chunk");
    return true;
}

} // namespace gltf
} // namespace Vo3d
