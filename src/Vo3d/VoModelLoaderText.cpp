// Text scanning for the model file readers (see VoModelLoaderText.h).
#include "VoModelLoaderText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace Vo3d {

//--------------------------------------------------------------------------
// CTextFileBuf
//--------------------------------------------------------------------------
namespace {

// Closes a file descriptor when it goes out of scope.
struct TFdCloser {
    int m_fd;
    ~TFdCloser()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
};

const size_t K_minReadChunk = 64 * 1024;

} // namespace

bool CTextFileBuf::grow(size_t capNew)
{
    std::unique_ptr<char[]> p(new (std::nothrow) char[capNew]);
    if (!p)
        return false;
    if (m_size > 0)
        std::memcpy(p.get(), m_pBuf.get(), m_size);
    m_pBuf = std::move(p);
    m_cap = capNew;
    return true;
}

bool CTextFileBuf::load(const string& sFile)
{
    m_pBuf.reset();
    m_size = 0;
    m_cap = 0;
    // Non-blocking open: a pipe named in a model file must not stall the reader.
    TFdCloser fd{::open(sFile.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (fd.m_fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd.m_fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // The size is a hint only (files of /proc report 0): read to the end.
    if (!grow((size_t)st.st_size + K_minReadChunk))
        return false;
    for (;;) {
        if (m_cap - m_size < K_minReadChunk && !grow(m_cap + m_cap / 2 + K_minReadChunk))
            return false;
        const ssize_t n = ::read(fd.m_fd, m_pBuf.get() + m_size, m_cap - m_size);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        m_size += (size_t)n;
    }
}

//--------------------------------------------------------------------------
// Tokens
//--------------------------------------------------------------------------
size_t countLnTokens(const char* p, const char* e, size_t maxCnt)
{
    size_t cnt = 0;
    while (cnt < maxCnt) {
        p = skipLnSep(p, e);
        if (p == e)
            break;
        p = lnTokenEnd(p, e);
        ++cnt;
    }
    return cnt;
}

namespace {

const size_t K_maxArgNum = 4;

// The first maxCnt argument tokens of [p, e); returns how many were found.
size_t findArgTokens(const char* p, const char* e, TToken* pTkns, size_t maxCnt)
{
    size_t cnt = 0;
    while (cnt < maxCnt) {
        while (p < e && isArgSep(*p))
            ++p;
        if (p == e)
            break;
        pTkns[cnt].m_b = p;
        while (p < e && !isArgSep(*p))
            ++p;
        pTkns[cnt].m_e = p;
        ++cnt;
    }
    return cnt;
}

bool scanTokenFloat(const TToken& t, float& v) { return numScanFloat(t.m_b, t.m_e, v) == K_numOK; }

} // namespace

bool scanArgVec(const char* p, const char* e, float* d, size_t n)
{
    if (n > K_maxArgNum)
        return false;
    TToken tkns[K_maxArgNum];
    if (findArgTokens(p, e, tkns, n) < n)
        return false;
    for (size_t i = 0; i < n; i++) {
        if (!scanTokenFloat(tkns[i], d[i]))
            return false;
    }
    return true;
}

bool scanArgColor(const char* p, const char* e, TColor& c)
{
    TToken tkns[K_maxArgNum];
    const size_t n = findArgTokens(p, e, tkns, K_maxArgNum);
    if (n < 3)
        return false;
    bool isOK = scanTokenFloat(tkns[0], c.r);
    isOK = scanTokenFloat(tkns[1], c.g) && isOK;
    isOK = scanTokenFloat(tkns[2], c.b) && isOK;
    c.a = 1.0f;
    if (n > 3)
        isOK = scanTokenFloat(tkns[3], c.a) && isOK;
    return isOK;
}

bool scanArgFloat(const char* p, const char* e, float& v)
{
    const TToken t = nextLnToken(p, e);
    const TE_numScan r = numScanFloat(t.m_b, t.m_e, v);
    if (r == K_numBlank) {
        // The stream skips the blanks of the token and stops at the comma
        // that follows it in the argument text: nothing converts.
        v = 0.0f;
        return false;
    }
    return r == K_numOK;
}

} // namespace Vo3d
