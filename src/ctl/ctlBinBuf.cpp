// BinBuf: an exclusively owned byte block with checked access.
#include <ctl.h>

#include "ctlFileIn.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>

namespace ctl {

namespace {

// A new block of N bytes, or null for 0 or when it cannot be had. Sizes
// beyond what an array may hold are refused before they reach the allocator.
BinBuf::TBlock newBlock(size_t N)
{
    if (N == 0 || N > (size_t)PTRDIFF_MAX)
        return nullptr;
    // The bytes are left uninitialised. malloc is used because CBlockFree releases every block
    // with free, including those handed to adopt().
    return BinBuf::TBlock(static_cast<TByte*>(std::malloc(N)));
}

} // namespace

void BinBuf::CBlockFree::operator()(TByte* p) const noexcept { std::free(p); }

BinBuf::BinBuf() : m_size(0) {}

// A failed allocation is not reported here; it shows only as a size of 0.
BinBuf::BinBuf(size_t N) : m_size(0) { setSize(N); }

BinBuf::BinBuf(const TByte* p, int N) : m_size(0)
{
    if (p == nullptr || N <= 0 || !setSize((size_t)N))
        return;
    std::memcpy(m_pBuf.get(), p, (size_t)N);
}

BinBuf::BinBuf(const BinBuf& bbuf) : m_size(0) { copy(bbuf); }

BinBuf& BinBuf::operator=(const BinBuf& bbuf)
{
    copy(bbuf);
    return *this;
}

// The source's size is zeroed along with its block, so it stays a valid empty buffer.
BinBuf::BinBuf(BinBuf&& bbuf) noexcept : m_size(bbuf.m_size), m_pBuf(std::move(bbuf.m_pBuf)) { bbuf.m_size = 0; }

BinBuf& BinBuf::operator=(BinBuf&& bbuf) noexcept
{
    // Without this test a self-move would end by setting the size to 0 while the block is still
    // held.
    if (&bbuf != this) {
        m_pBuf = std::move(bbuf.m_pBuf);
        m_size = bbuf.m_size;
        bbuf.m_size = 0;
    }
    return *this;
}

BinBuf::~BinBuf() {}

// Frees the old block before asking for the new one, so old content is lost even on failure, which
// leaves the buffer empty.
bool BinBuf::setSize(size_t N)
{
    m_size = 0;
    m_pBuf.reset();
    if (N == 0)
        return true;
    m_pBuf = newBlock(N);
    if (!m_pBuf)
        return false;
    m_size = N;
    return true;
}

// Takes ownership of p, which must come from malloc and hold at least N bytes; a null p gives an
// empty buffer whatever N says.
void BinBuf::adopt(TByte* p, size_t N)
{
    m_pBuf.reset(p);
    m_size = p ? N : 0;
}

void BinBuf::clear()
{
    m_size = 0;
    m_pBuf.reset();
}

TByte BinBuf::operator[](size_t i) const
{
    if (i < m_size)
        return m_pBuf[i];
    if (m_pFuncErrCB)
        m_pFuncErrCB(*this, i, false);
    // A stored byte may also be 0xEE, so the value alone does not prove a bad index.
    return 0xEE;
}

bool BinBuf::setAt(size_t i, TByte d)
{
    if (i < m_size) {
        m_pBuf[i] = d;
        return true;
    }
    if (m_pFuncErrCB)
        m_pFuncErrCB(*this, i, true);
    return false;
}

size_t BinBuf::fill(const TByte* pBuf, size_t iStart, size_t N)
{
    if (pBuf == nullptr || iStart >= m_size)
        return 0;
    // Comparing with the room left avoids the overflow iStart + N could have. With size 10, iStart
    // 8 and N 5, 2 bytes are copied.
    size_t n = N < m_size - iStart ? N : m_size - iStart;
    if (n > 0)
        std::memmove(m_pBuf.get() + iStart, pBuf, n);
    return n;
}

size_t BinBuf::pick(TByte* pBufOut, size_t iStart, size_t N) const
{
    if (pBufOut == nullptr || iStart >= m_size)
        return 0;
    size_t n = N < m_size - iStart ? N : m_size - iStart;
    if (n > 0)
        std::memmove(pBufOut, m_pBuf.get() + iStart, n);
    return n;
}

bool BinBuf::copy(const BinBuf& bbuf)
{
    // Needed because setSize() would free the very block about to be copied.
    if (&bbuf == this)
        return true;
    if (!setSize(bbuf.size()))
        return false;
    if (m_size > 0)
        std::memcpy(m_pBuf.get(), bbuf.m_pBuf.get(), m_size);
    return true;
}

bool BinBuf::append(const BinBuf& d)
{
    // Built in a new block, so appending a buffer to itself works too.
    size_t nOld = m_size, nAdd = d.size();
    if (nAdd > SIZE_MAX - nOld) {
        clear();
        return false;
    }
    TBlock p = newBlock(nOld + nAdd);
    // A null block is a failure only when bytes were wanted; joining two empty buffers succeeds.
    if (!p && nOld + nAdd > 0) {
        clear();
        return false;
    }
    if (nOld > 0)
        std::memcpy(p.get(), m_pBuf.get(), nOld);
    if (nAdd > 0)
        std::memcpy(p.get() + nOld, d.m_pBuf.get(), nAdd);
    m_pBuf = std::move(p);
    m_size = nOld + nAdd;
    return true;
}

bool BinBuf::loadFile(const string& sFile)
{
    std::vector<unsigned char> bytes;
    const TE_fileRead res = readWholeFile(sFile, bytes);
    // The one failure that keeps the old content, as nothing has been changed yet. A folder or
    // pipe gives NotRegular and takes the clearing branch below.
    if (res == TE_fileRead::CannotOpen) {
        logErr("Failed load file [" + sFile + "]");
        return false;
    }
    if (res != TE_fileRead::OK || !setSize(bytes.size())) {
        // A file that opens but cannot be read completely leaves an empty
        // buffer: the old content is not kept.
        clear();
        logErr("Failed load file [" + sFile + "]");
        return false;
    }
    if (!bytes.empty())
        std::memcpy(m_pBuf.get(), bytes.data(), bytes.size());
    return true;
}

bool BinBuf::saveFile(const string& sFile) const
{
    std::ofstream os(sFile, std::ios::out | std::ios::binary | std::ios::trunc);
    if (!os.is_open())
        return false;
    if (m_size > 0)
        os.write(reinterpret_cast<const char*>(m_pBuf.get()), (std::streamsize)m_size);
    // Pushes buffered bytes out first, so that good() also reflects a failed write. The file was
    // truncated on opening, so a failure can leave it partial.
    os.flush();
    return os.good();
}

} // namespace ctl
