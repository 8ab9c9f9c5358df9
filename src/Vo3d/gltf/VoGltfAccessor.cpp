// Reading accessors: where each element lies (checked against its buffer
// view before any byte is read), how its components decode, and the sparse
// elements that replace some of them.
#include "VoGltfAccessor.h"

#include "VoGltfLe.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace Vo3d {
namespace gltf {

namespace {

// How the elements of an accessor lie in memory.
struct TLayout {
    uint32_t m_compSize = 0;
    uint32_t m_rows = 1; // components per column (all of them for non-matrices)
    uint32_t m_cols = 1;
    uint64_t m_colStride = 0; // bytes from one column to the next (matrix columns start on 4 bytes)
    uint64_t m_elemSize = 0;  // bytes of an element, column padding included
    uint64_t m_extent = 0;    // bytes its values reach: the last column's padding may be missing
};

uint32_t compBytes(uint32_t comp)
{
    switch (comp) {
    case K_i8:
    case K_u8:
        return 1;
    case K_i16:
    case K_u16:
        return 2;
    case K_u32:
    case K_f32:
        return 4;
    default:
        return 0;
    }
}

// The layout of nComp components of type comp; false for a component type
// or a count of components that is none of the format's.
bool layoutOf(uint32_t comp, uint32_t nComp, bool isMatrix, TLayout& lay)
{
    lay = TLayout();
    lay.m_compSize = compBytes(comp);
    if (lay.m_compSize == 0 || nComp == 0 || nComp > 16)
        return false;
    lay.m_rows = nComp;
    if (isMatrix) {
        lay.m_rows = nComp == 4 ? 2 : nComp == 9 ? 3 : nComp == 16 ? 4 : 0;
        if (lay.m_rows == 0)
            return false;
        lay.m_cols = lay.m_rows;
    }
    const uint64_t colBytes = (uint64_t)lay.m_rows * lay.m_compSize;
    lay.m_colStride = isMatrix ? (colBytes + 3) / 4 * 4 : colBytes;
    lay.m_elemSize = lay.m_colStride * lay.m_cols;
    lay.m_extent = lay.m_colStride * (lay.m_cols - 1) + colBytes;
    return true;
}

// A checked run of elements: the first at m_p, the next m_stride bytes on.
struct TRun {
    const uint8_t* m_p = nullptr;
    uint64_t m_stride = 0;
};

// Where a run of elements is asked for, and the JSON paths that name it.
struct TRunAsk {
    size_t m_view = 0;
    uint64_t m_offset = 0;
    uint64_t m_count = 0; // at least 1
    uint64_t m_stride = 0; // 0: packed
    string m_sPath;       // e.g. "accessors[2]" or "accessors[2].sparse.values"
    string m_sCountPath;  // e.g. "accessors[2].count"
};

// Checks that the run lies inside its buffer view and is aligned as the
// format requires (offsets multiples of the component size), in arithmetic
// that cannot overflow whatever the numbers.
bool locateRun(const TDoc& doc, const CBufferStore& bufs, const TRunAsk& ask, const TLayout& lay, TRun& run,
               TFault& fault)
{
    if (ask.m_view >= doc.m_views.size())
        return fault.fail(ask.m_sPath + ".bufferView", "no such buffer view");
    const TBytes bytes = bufs.view(doc, ask.m_view);
    const string sView = pathAt("bufferViews", ask.m_view) + " (" + std::to_string(bytes.m_n) + " bytes)";
    const uint64_t cs = lay.m_compSize;
    const uint64_t stride = ask.m_stride != 0 ? ask.m_stride : lay.m_elemSize;
    if (ask.m_offset % cs != 0)
        return fault.fail(ask.m_sPath + ".byteOffset", "byte " + std::to_string(ask.m_offset) +
                                                           " is not a multiple of the component size " +
                                                           std::to_string(cs));
    if (doc.m_views[ask.m_view].m_byteOffset % cs != 0)
        return fault.fail(ask.m_sPath, sView + " starts at a byte that is not a multiple of the component size " +
                                           std::to_string(cs));
    if (lay.m_elemSize > stride)
        return fault.fail(ask.m_sPath, "elements of " + std::to_string(lay.m_elemSize) +
                                           " bytes do not fit the byteStride " + std::to_string(stride) + " of " +
                                           sView);
    if (ask.m_offset > bytes.m_n || lay.m_extent > bytes.m_n - ask.m_offset)
        return fault.fail(ask.m_sPath + ".byteOffset", "byte " + std::to_string(ask.m_offset) +
                                                           " leaves no room for an element in " + sView);
    if (ask.m_count - 1 > (bytes.m_n - ask.m_offset - lay.m_extent) / stride)
        return fault.fail(ask.m_sCountPath, std::to_string(ask.m_count) + " elements from byte " +
                                                std::to_string(ask.m_offset) + ", " + std::to_string(stride) +
                                                " bytes apart, pass the end of " + sView);
    run.m_p = bytes.m_p + (size_t)ask.m_offset;
    run.m_stride = stride;
    return true;
}

// An unsigned index of 1, 2 or 4 bytes.
uint32_t readUIndex(const uint8_t* p, uint32_t size) { return size == 1 ? p[0] : size == 2 ? leU16(p) : leU32(p); }

// Where the elements an accessor stores lie: every run checked against
// its buffer view, before anything is allocated for the values.
struct TStored {
    TRun m_run; // m_p null: no buffer view (zeros)
    uint64_t m_sparseNum = 0;
    TRun m_idx, m_val;
    uint32_t m_idxSize = 0;
};

bool locateSparse(const TDoc& doc, const CBufferStore& bufs, size_t a, const TLayout& lay, TStored& st,
                  TFault& fault)
{
    const TAccessor& acc = doc.m_accessors[a];
    const TSparse& sp = acc.m_sparse;
    const string sPath = pathAt("accessors", a) + ".sparse";
    if (sp.m_count > acc.m_count)
        return fault.fail(sPath + ".count", std::to_string(sp.m_count) + " sparse elements in an accessor of " +
                                                std::to_string(acc.m_count));
    if (sp.m_count == 0)
        return true;
    TLayout idxLay;
    if ((sp.m_idxComp != K_u8 && sp.m_idxComp != K_u16 && sp.m_idxComp != K_u32) ||
        !layoutOf(sp.m_idxComp, 1, false, idxLay))
        return fault.fail(sPath + ".indices.componentType", "sparse indices must be unsigned 8, 16 or 32 bits");
    st.m_sparseNum = sp.m_count;
    st.m_idxSize = idxLay.m_compSize;
    return locateRun(doc, bufs, {sp.m_idxView, sp.m_idxOffset, sp.m_count, 0, sPath + ".indices", sPath + ".count"},
                     idxLay, st.m_idx, fault) &&
           locateRun(doc, bufs, {sp.m_valView, sp.m_valOffset, sp.m_count, 0, sPath + ".values", sPath + ".count"},
                     lay, st.m_val, fault);
}

// Packed: the view's byteStride is not used (data other than vertex
// attributes is tightly packed).
bool locateStored(const TDoc& doc, const CBufferStore& bufs, size_t a, const TLayout& lay, bool isPacked,
                  TStored& st, TFault& fault)
{
    const TAccessor& acc = doc.m_accessors[a];
    const string sPath = pathAt("accessors", a);
    if (acc.m_bufferView != K_none && acc.m_count > 0) {
        const uint64_t stride =
            isPacked || acc.m_bufferView >= doc.m_views.size() ? 0 : doc.m_views[acc.m_bufferView].m_byteStride;
        if (!locateRun(doc, bufs, {acc.m_bufferView, acc.m_byteOffset, acc.m_count, stride, sPath, sPath + ".count"},
                       lay, st.m_run, fault))
            return false;
    }
    return !acc.m_hasSparse || locateSparse(doc, bufs, a, lay, st, fault);
}

// visit(element index, bytes) for the elements of the buffer view in
// order, then for the sparse ones, whose indices must rise and stay below
// the accessor's count.
template <class F> bool visitStored(const TAccessor& acc, size_t a, const TStored& st, TFault& fault, F&& visit)
{
    if (st.m_run.m_p)
        for (uint64_t i = 0; i < acc.m_count; i++)
            if (!visit(i, st.m_run.m_p + (size_t)(i * st.m_run.m_stride)))
                return false;
    const string sPath = pathAt("accessors", a) + ".sparse.indices";
    uint64_t prev = 0;
    for (uint64_t k = 0; k < st.m_sparseNum; k++) {
        const uint64_t i = readUIndex(st.m_idx.m_p + (size_t)(k * st.m_idx.m_stride), st.m_idxSize);
        if (k > 0 && i <= prev)
            return fault.fail(sPath, "index " + std::to_string(i) + " (sparse element " + std::to_string(k) +
                                         ") does not rise above " + std::to_string(prev));
        if (i >= acc.m_count)
            return fault.fail(sPath, "index " + std::to_string(i) + " is out of range (count " +
                                         std::to_string(acc.m_count) + ")");
        if (!visit(i, st.m_val.m_p + (size_t)(k * st.m_val.m_stride)))
            return false;
        prev = i;
    }
    return true;
}

// Refuses accessors whose values, held bytesPerValue bytes each, would pass
// K_maxReadBytes (before anything is allocated).
bool checkHeldSize(const TAccessor& acc, uint64_t bytesPerValue, const string& sPath, TFault& fault)
{
    if (acc.m_count > K_maxReadBytes / ((uint64_t)acc.m_nComp * bytesPerValue))
        return fault.fail(sPath + ".count", std::to_string(acc.m_count) + " elements of " +
                                                std::to_string(acc.m_nComp) +
                                                " components pass the reading limit of 1 GiB");
    return true;
}

typedef float (*TDecodeFn)(const uint8_t* p);

float decI8(const uint8_t* p) { return (float)(int8_t)p[0]; }
float decI8N(const uint8_t* p) { return std::max((float)(int8_t)p[0] / 127.0f, -1.0f); }
float decU8(const uint8_t* p) { return (float)p[0]; }
float decU8N(const uint8_t* p) { return (float)p[0] / 255.0f; }
float decI16(const uint8_t* p) { return (float)(int16_t)leU16(p); }
float decI16N(const uint8_t* p) { return std::max((float)(int16_t)leU16(p) / 32767.0f, -1.0f); }
float decU16(const uint8_t* p) { return (float)leU16(p); }
float decU16N(const uint8_t* p) { return (float)leU16(p) / 65535.0f; }
float decU32(const uint8_t* p) { return (float)leU32(p); }
float decF32(const uint8_t* p) { return leF32(p); }

// The decoder of a component type; null when the type is none of the six,
// or normalized where the format forbids it (float, unsigned int).
TDecodeFn decoderOf(uint32_t comp, bool isNorm)
{
    switch (comp) {
    case K_i8:
        return isNorm ? decI8N : decI8;
    case K_u8:
        return isNorm ? decU8N : decU8;
    case K_i16:
        return isNorm ? decI16N : decI16;
    case K_u16:
        return isNorm ? decU16N : decU16;
    case K_u32:
        return isNorm ? nullptr : decU32;
    case K_f32:
        return isNorm ? nullptr : decF32;
    default:
        return nullptr;
    }
}

// One element's values in column order, column padding skipped; false when
// one of them is not finite.
bool decodeElement(const uint8_t* p, const TLayout& lay, TDecodeFn dec, float* out)
{
    bool isFinite = true;
    for (uint32_t c = 0; c < lay.m_cols; c++)
        for (uint32_t r = 0; r < lay.m_rows; r++) {
            const float f = dec(p + (size_t)(c * lay.m_colStride) + (size_t)r * lay.m_compSize);
            isFinite = isFinite && std::isfinite(f);
            *out++ = f;
        }
    return isFinite;
}

// The accessor's layout and element count checked for reading; faults name
// what is wrong.
bool checkAccessor(const TDoc& doc, size_t a, uint64_t bytesPerValue, TLayout& lay, TFault& fault)
{
    const string sPath = pathAt("accessors", a);
    if (a >= doc.m_accessors.size())
        return fault.fail(sPath, "no such accessor");
    const TAccessor& acc = doc.m_accessors[a];
    if (!layoutOf(acc.m_comp, acc.m_nComp, acc.m_isMatrix, lay))
        return fault.fail(sPath, "component type " + std::to_string(acc.m_comp) + " with " +
                                     std::to_string(acc.m_nComp) + " components is not a type of the format");
    return checkHeldSize(acc, bytesPerValue, sPath, fault);
}

template <class T> bool allocValues(std::vector<T>& out, uint64_t n, const string& sPath, TFault& fault)
{
    try {
        out.assign((size_t)n, T(0));
    } catch (const std::bad_alloc&) {
        return fault.fail(sPath, "out of memory for " + std::to_string(n) + " values");
    }
    return true;
}

} // namespace

bool readFloats(const TDoc& doc, const CBufferStore& bufs, size_t a, std::vector<float>& out, TFault& fault)
{
    out.clear();
    TLayout lay;
    if (!checkAccessor(doc, a, sizeof(float), lay, fault))
        return false;
    const TAccessor& acc = doc.m_accessors[a];
    const string sPath = pathAt("accessors", a);
    const TDecodeFn dec = decoderOf(acc.m_comp, acc.m_isNormalized);
    if (!dec)
        return fault.fail(sPath + ".normalized", "float and unsigned int components cannot be normalized");
    TStored st;
    if (!locateStored(doc, bufs, a, lay, false, st, fault) ||
        !allocValues(out, acc.m_count * acc.m_nComp, sPath, fault))
        return false;
    float* const pOut = out.data();
    const size_t nComp = acc.m_nComp;
    const bool ok = visitStored(acc, a, st, fault, [&](uint64_t i, const uint8_t* p) {
        return decodeElement(p, lay, dec, pOut + (size_t)i * nComp) || fault.fail(sPath, "non-finite value");
    });
    if (!ok)
        out.clear();
    return ok;
}

bool readIndices(const TDoc& doc, const CBufferStore& bufs, size_t a, uint64_t vertNum, std::vector<uint32_t>& out,
                 TFault& fault)
{
    out.clear();
    TLayout lay;
    if (!checkAccessor(doc, a, sizeof(uint32_t), lay, fault))
        return false;
    const TAccessor& acc = doc.m_accessors[a];
    const string sPath = pathAt("accessors", a);
    if (acc.m_nComp != 1 || acc.m_isMatrix)
        return fault.fail(sPath + ".type", "indices must be SCALAR");
    if (acc.m_comp != K_u8 && acc.m_comp != K_u16 && acc.m_comp != K_u32)
        return fault.fail(sPath + ".componentType", "indices must be unsigned 8, 16 or 32 bits");
    if (acc.m_isNormalized)
        return fault.fail(sPath + ".normalized", "indices cannot be normalized");
    TStored st;
    if (!locateStored(doc, bufs, a, lay, true, st, fault) || !allocValues(out, acc.m_count, sPath, fault))
        return false;
    uint32_t* const pOut = out.data();
    bool ok = visitStored(acc, a, st, fault, [&](uint64_t i, const uint8_t* p) {
        pOut[(size_t)i] = readUIndex(p, lay.m_compSize);
        return true;
    });
    for (size_t i = 0; ok && i < out.size(); i++)
        if (out[i] >= vertNum)
            ok = fault.fail(sPath, "index " + std::to_string(out[i]) + " (element " + std::to_string(i) +
                                       ") is out of range (" + std::to_string(vertNum) + " vertices)");
    if (!ok)
        out.clear();
    return ok;
}

} // namespace gltf
} // namespace Vo3d
