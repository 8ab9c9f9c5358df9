/*
 * Appends multi-byte values through single-byte appends, lowest byte first, so the bytes come out
 * the same whatever the host's byte order. The document fixture gathers such bytes in one binary
 * buffer and records views and accessors over them in the document. load() comes after the views,
 * because it takes the length and data of buffer 0 from the bytes gathered by then.
 */
#include "GltfTestBytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace gltftest {

using namespace Vo3d::gltf;

CBytes& CBytes::u8(uint32_t v)
{
    m_b.push_back((uint8_t)v);
    return *this;
}

CBytes& CBytes::u16(uint32_t v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }

CBytes& CBytes::u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }

CBytes& CBytes::f32(float v)
{
    // memcpy takes the bit pattern, not the numeric value: 1.0f is 0x3F800000 and is appended as
    // 00 00 80 3F.
    uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    return u32(u);
}

CBytes& CBytes::text(const std::string& s)
{
    m_b.insert(m_b.end(), s.begin(), s.end());
    return *this;
}

CBytes& CBytes::bytes(const CBytes& o)
{
    m_b.insert(m_b.end(), o.m_b.begin(), o.m_b.end());
    return *this;
}

CBytes& CBytes::fill(size_t n, uint8_t b)
{
    m_b.insert(m_b.end(), n, b);
    return *this;
}

size_t CDocFix::addView(const CBytes& b, uint32_t stride)
{
    // Padding precedes the offset: with 5 bytes in m_bin the view starts at 8, and the padding
    // lies outside it.
    m_bin.align4();
    const uint64_t offset = m_bin.size();
    m_bin.bytes(b);
    return addRawView(offset, b.size(), stride);
}

size_t CDocFix::addRawView(uint64_t offset, uint64_t length, uint32_t stride)
{
    TBufferView v;
    v.m_buffer = 0;
    v.m_byteOffset = offset;
    v.m_byteLength = length;
    v.m_byteStride = stride;
    m_doc.m_views.push_back(v);
    return m_doc.m_views.size() - 1;
}

TAccessor& CDocFix::addAccessor(size_t view, uint32_t comp, uint32_t nComp, uint64_t count, uint64_t offset)
{
    TAccessor a;
    a.m_bufferView = view;
    a.m_comp = comp;
    a.m_nComp = nComp;
    a.m_count = count;
    a.m_byteOffset = offset;
    m_doc.m_accessors.push_back(a);
    return m_doc.m_accessors.back();
}

bool CDocFix::load()
{
    TBuffer buf;
    buf.m_byteLength = m_bin.size();
    // assign() replaces the buffer list, so loading again still leaves one buffer.
    m_doc.m_buffers.assign(1, buf);
    // A non-null chunk even when it is empty.
    static const uint8_t s_none = 0;
    return m_bufs.load(m_doc, "", TBytes{m_bin.size() ? m_bin.data() : &s_none, m_bin.size()}, m_fault);
}

void expectFault(const TFault& fault, const std::string& sPath, const std::string& sWhy, const std::string& sWhat)
{
    EXPECT_EQ(fault.m_sPath, sPath) << sWhat << ": " << fault.text();
    EXPECT_NE(fault.m_sWhy.find(sWhy), std::string::npos) << sWhat << ": " << fault.text();
}

std::string testOutDir()
{
    const char* p = std::getenv("VOENG_TEST_OUT");
    return std::string(p ? p : "/tmp/");
}

} // namespace gltftest
