// Byte fixtures of the glTF reader tests: little-endian values appended one
// at a time, and a hand-made document whose buffer 0 is such bytes (as the
// binary chunk of a GLB file).
#pragma once

#include "Vo3d/gltf/VoGltfBuffers.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gltftest {

using Vo3d::gltf::TAccessor;
using Vo3d::gltf::TDoc;
using Vo3d::gltf::TFault;

// Bytes built in little-endian order.
class CBytes {
public:
    CBytes& u8(uint32_t v);
    CBytes& u16(uint32_t v);
    CBytes& u32(uint32_t v);
    CBytes& i8(int v) { return u8((uint32_t)(v & 0xFF)); }
    CBytes& i16(int v) { return u16((uint32_t)(v & 0xFFFF)); }
    CBytes& f32(float v);
    CBytes& text(const std::string& s);
    CBytes& bytes(const CBytes& o);
    // n bytes of value b.
    CBytes& fill(size_t n, uint8_t b = 0);
    // Pads with value b to a multiple of 4 bytes.
    CBytes& align4(uint8_t b = 0) { return fill((4 - m_b.size() % 4) % 4, b); }

    size_t size() const { return m_b.size(); }
    const uint8_t* data() const { return m_b.data(); }
    std::vector<uint8_t> m_b;
};

// A document over one buffer: m_bin, handed to the store as a GLB chunk.
class CDocFix {
public:
    // A buffer view over b, appended to m_bin at a multiple of 4 bytes.
    size_t addView(const CBytes& b, uint32_t stride = 0);
    // A buffer view over bytes [offset, offset + length) of m_bin.
    size_t addRawView(uint64_t offset, uint64_t length, uint32_t stride = 0);
    // An accessor (view: Vo3d::gltf::K_none for none); the reference stays
    // good until the next accessor is added.
    TAccessor& addAccessor(size_t view, uint32_t comp, uint32_t nComp, uint64_t count, uint64_t offset = 0);
    size_t lastAccessor() const { return m_doc.m_accessors.size() - 1; }
    // Loads the store (buffer 0 of m_bin.size() bytes); false with m_fault.
    bool load();

    TDoc m_doc;
    CBytes m_bin;
    Vo3d::gltf::CBufferStore m_bufs;
    TFault m_fault;
};

// Expects the fault at sPath, its reason holding sWhy (sWhat names the case).
void expectFault(const TFault& fault, const std::string& sPath, const std::string& sWhy, const std::string& sWhat);

// Folder for files the tests write, with a trailing "/".
std::string testOutDir();

// The characters of s as bytes.
inline std::vector<uint8_t> bytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

} // namespace gltftest
