// Text scanning for the model file readers (see VoModelLoaderText.h).
#include "VoModelLoaderText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <new>

namespace Vo3d {

//--------------------------------------------------------------------------
// ctl::CFileIn, CLineReader
//--------------------------------------------------------------------------
namespace {

const size_t K_readBlock = 256 * 1024;

} // namespace

bool CLineReader::refill()
{
    const size_t tail = (size_t)(m_end - m_p);
    if (m_cap == 0 || tail > m_cap / 2) {
        // First block, or a line longer than half the buffer: double it.
        const size_t capNew = m_cap == 0 ? K_readBlock : 2 * m_cap;
        std::unique_ptr<char[]> p(new (std::nothrow) char[capNew]);
        if (!p) {
            m_hasFailed = true;
            return false;
        }
        if (tail > 0)
            std::memcpy(p.get(), m_p, tail);
        m_pBuf = std::move(p);
        m_cap = capNew;
    } else if (tail > 0) {
        std::memmove(m_pBuf.get(), m_p, tail);
    }
    const size_t n = m_pFile->read(m_pBuf.get() + tail, m_cap - tail);
    m_p = m_pBuf.get();
    m_end = m_p + tail + n;
    m_nRead += n;
    m_hasFailed = m_hasFailed || m_pFile->hasError();
    if (m_pProgress) {
        if (m_isDoneCounted)
            m_pProgress->addDone(n);
        if (!m_pProgress->poll()) {
            m_isCancelled = m_hasFailed = true;
            m_end = m_p; // nothing more: not even the rest of this block
            return false;
        }
    }
    return n > 0;
}

void logFileReadErr(const string& sFile) { logErr("Fail to read file [" + sFile + "]"); }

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

// The first n line tokens of [p, e), when there are n and none of them holds
// a comma: they are then also the first n argument numbers.
bool findPlainArgs(const char* p, const char* e, TToken* pTkns, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        p = skipLnSep(p, e);
        if (p == e)
            return false;
        pTkns[i].m_b = p;
        while (p < e && !isArgSep(*p))
            ++p;
        if (p < e && *p == ',')
            return false;
        pTkns[i].m_e = p;
    }
    return true;
}

// Reads tokens into d[0..n) in order; the first failure ends the reading.
bool scanTokensVec(const TToken* pTkns, float* d, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        if (!scanTokenFloat(pTkns[i], d[i]))
            return false;
    }
    return true;
}

} // namespace

bool scanArgVec(const char* p, const char* e, float* d, size_t n)
{
    if (n > K_maxArgNum)
        return false;
    TToken tkns[K_maxArgNum];
    if (findArgTokens(p, e, tkns, n) < n)
        return false;
    return scanTokensVec(tkns, d, n);
}

bool scanLnVecAny(const char* p, const char* e, float* d, size_t n, size_t& nLnTokens)
{
    nLnTokens = 0;
    if (n > K_maxArgNum)
        return false;
    TToken tkns[K_maxArgNum];
    if (findPlainArgs(p, e, tkns, n)) {
        nLnTokens = n;
        return scanTokensVec(tkns, d, n);
    }
    nLnTokens = countLnTokens(p, e, n);
    return nLnTokens >= n && scanArgVec(p, e, d, n);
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
