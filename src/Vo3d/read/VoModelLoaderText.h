// Text scanning shared by the OBJ and MTL readers: the whole file in memory,
// its lines, the tokens of a line, and the number lists after a keyword.
//
// A reader splits each line into tokens at blanks, tabs, carriage returns
// and line feeds; the tokens after the keyword, each followed by ",", form
// the argument text that the vector readers (s2vec, s2color, s2v) split
// again at blanks, commas and tabs. The helpers here give the same results
// working on the line in place: the argument numbers are the runs of the
// line after the keyword that contain no blank, tab, carriage return,
// line feed or comma.
#pragma once

#include "VoNumScan.h"

#include "VoReadProgress.h"

#include "ctl/ctlFileIn.h"

#include <Vo3d.h>

#include <cstring>
#include <memory>

namespace Vo3d {

//--------------------------------------------------------------------------
// The lines of a text in memory or of a file. A line ends at "\n" (not
// included); the last one may lack it. Lines are counted from 1, every line
// included. A file is read in blocks into a buffer that grows only for a
// line longer than half of it. A read error, or a line too long for the
// memory there is, ends the text there and sets hasFailed().
// The pointers of a line stay valid until the next call of next().
//--------------------------------------------------------------------------
class CLineReader {
public:
    // firstLn: the number of the text's first line (a part of a longer text).
    CLineReader(const char* p, size_t n, size_t firstLn = 1) : m_p(p), m_end(p + n), m_nRead(n), m_lnCnt(firstLn - 1)
    {
    }
    // pProgress (may be null) is told of every block read; when it reports
    // a cancel, the text ends there (hasFailed() and isCancelled()).
    explicit CLineReader(ctl::CFileIn& file, CReadProgress* pProgress = nullptr) : m_pFile(&file), m_pProgress(pProgress) {}

    // Moves to the next line; false when the text is used up.
    bool next()
    {
        for (;;) {
            const char* pFrom = m_p + m_scanned;
            const void* pNl = pFrom < m_end ? std::memchr(pFrom, '\n', (size_t)(m_end - pFrom)) : nullptr;
            if (pNl) {
                m_lnEnd = (const char*)pNl;
                break;
            }
            m_scanned = (size_t)(m_end - m_p);
            if (m_pFile && !m_hasFailed && refill())
                continue;
            if (m_hasFailed || m_p >= m_end)
                return false;
            m_lnEnd = m_end;
            break;
        }
        m_lnBgn = m_p;
        m_p = m_lnEnd < m_end ? m_lnEnd + 1 : m_end;
        m_scanned = 0;
        ++m_lnCnt;
        return true;
    }
    const char* lnBegin() const { return m_lnBgn; }
    const char* lnEnd() const { return m_lnEnd; }
    size_t lnCnt() const { return m_lnCnt; }
    bool hasFailed() const { return m_hasFailed; }
    bool isCancelled() const { return m_isCancelled; }
    // Bytes of the text given out as lines so far.
    size_t taken() const { return m_nRead - (size_t)(m_end - m_p); }
    // Whether the progress is told of each block read (the default). If
    // not, whoever consumes the lines tells it (see taken()); a cancel still
    // ends the text.
    void setCountsDone(bool is) { m_isDoneCounted = is; }

    // The text read but not yet taken as lines: [unread(), unreadEnd()).
    // A caller that finds the "\n" of the next line there itself may take
    // that line with takeLine() instead of next().
    const char* unread() const { return m_p; }
    const char* unreadEnd() const { return m_end; }
    void takeLine(const char* pNl)
    {
        m_lnBgn = m_p;
        m_lnEnd = pNl;
        m_p = pNl + 1;
        m_scanned = 0;
        ++m_lnCnt;
    }

private:
    // Keeps the unfinished line, reads more after it; false when nothing
    // more could be read.
    bool refill();

    ctl::CFileIn* m_pFile = nullptr;
    CReadProgress* m_pProgress = nullptr;
    bool m_isCancelled = false;
    bool m_isDoneCounted = true;
    std::unique_ptr<char[]> m_pBuf;
    size_t m_cap = 0;
    const char* m_p = nullptr;
    const char* m_end = nullptr;
    size_t m_scanned = 0; // bytes after m_p known to hold no line end
    size_t m_nRead = 0;   // bytes of the text in memory or read so far
    const char* m_lnBgn = nullptr;
    const char* m_lnEnd = nullptr;
    size_t m_lnCnt = 0;
    bool m_hasFailed = false;
};

// logErr("Fail to read file [" + sFile + "]"): a file that opened but
// could not be read to its end.
void logFileReadErr(const string& sFile);

// Opens sFile, calls prepare(file size) and hands its lines to read
// (bool(CLineReader&)). A file that does not open is logged and gives false;
// one that cannot be read to its end is logged after read returns. Else
// what read returns. With pProgress the file's size counts as work to do,
// each block read as work done; a cancel there ends the text quietly.
template <class FPrepare, class FRead>
bool readTextFileLines(const string& sFile, FPrepare prepare, FRead read, CReadProgress* pProgress = nullptr)
{
    ctl::CFileIn file;
    if (!file.open(sFile)) {
        logFileErr(sFile);
        return false;
    }
    prepare(file.size());
    if (pProgress)
        pProgress->addTotal(file.size());
    CLineReader rd(file, pProgress);
    const bool isOK = read(rd);
    const bool isCancelled = pProgress && pProgress->isCancelled();
    if (rd.hasFailed() && !isCancelled)
        logFileReadErr(sFile);
    return isOK && !isCancelled;
}

//--------------------------------------------------------------------------
// Tokens of a line.
//--------------------------------------------------------------------------
// Separators of line tokens: blank, tab, carriage return, line feed.
inline bool isLnSep(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// Separators of argument numbers: the line separators and the comma.
inline bool isArgSep(char c) { return isLnSep(c) || c == ','; }

// Separators inside a line: blank, tab, carriage return (a line feed ends it).
inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
inline const char* skipBlank(const char* p, const char* e)
{
    while (p < e && isBlank(*p))
        ++p;
    return p;
}

inline const char* skipLnSep(const char* p, const char* e)
{
    while (p < e && isLnSep(*p))
        ++p;
    return p;
}
inline const char* lnTokenEnd(const char* p, const char* e)
{
    while (p < e && !isLnSep(*p))
        ++p;
    return p;
}

// A token [m_b, m_e) of a line.
struct TToken {
    const char* m_b = nullptr;
    const char* m_e = nullptr;
    bool isEmpty() const { return m_b == m_e; }
    size_t size() const { return (size_t)(m_e - m_b); }
    bool is(const char* sLit, size_t n) const { return size() == n && std::memcmp(m_b, sLit, n) == 0; }
    string str() const { return string(m_b, m_e); }
};

// The first line token in [p, e) (empty if none); p moves past it.
inline TToken nextLnToken(const char*& p, const char* e)
{
    TToken t;
    t.m_b = skipLnSep(p, e);
    t.m_e = lnTokenEnd(t.m_b, e);
    p = t.m_e;
    return t;
}

// Number of line tokens in [p, e), counting stops at maxCnt.
size_t countLnTokens(const char* p, const char* e, size_t maxCnt);

//--------------------------------------------------------------------------
// Numbers after a keyword; [p, e) is the rest of the line after it.
//--------------------------------------------------------------------------
// As s2vec on the argument text: needs n (<= 4) numbers, else false with d
// untouched; reads them in order, the first failure ends the reading.
bool scanArgVec(const char* p, const char* e, float* d, size_t n);
// scanArgVec for a "v", "vt" or "vn" line, which also counts the line tokens
// after the keyword up to n into nLnTokens (fewer than n: the line is short
// and d is untouched).
bool scanLnVecAny(const char* p, const char* e, float* d, size_t n, size_t& nLnTokens);

// The common argument list: exactly N plain numbers (numScanPlainFloat),
// each a whole token after a separator. Reads them into v and returns the
// end of the line: e, or the "\n" that ends it when [p, e) runs past it.
// nullptr for any other text (v then holds nothing useful).
template <size_t N> inline const char* scanPlainVec(const char* p, const char* e, float* v)
{
    for (size_t i = 0; i < N; i++) {
        const char* q = skipBlank(p, e);
        if (q == p || !numScanPlainFloat(q, e, v[i]) || (q < e && !isLnSep(*q)))
            return nullptr;
        p = q;
    }
    p = skipBlank(p, e);
    return p == e || *p == '\n' ? p : nullptr;
}

// scanLnVecAny with a short path for the common line (scanPlainVec).
template <size_t N> inline bool scanLnVec(const char* p, const char* e, float* d, size_t& nLnTokens)
{
    float v[N];
    if (scanPlainVec<N>(p, e, v) != e)
        return scanLnVecAny(p, e, d, N, nLnTokens);
    for (size_t i = 0; i < N; i++)
        d[i] = v[i];
    nLnTokens = N;
    return true;
}
// As s2color on the argument text: three or four numbers, alpha 1 unless a
// fourth is given; fewer than three: false with c untouched.
bool scanArgColor(const char* p, const char* e, TColor& c);
// As s2v<float> on the argument text: the first number; there must be at
// least one argument token.
bool scanArgFloat(const char* p, const char* e, float& v);

} // namespace Vo3d
