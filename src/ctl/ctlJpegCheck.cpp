// JPEG segment walk (see ctlJpegCheck.h).
#include "ctlJpegCheck.h"

#include <algorithm>

namespace ctl {

namespace {

const int K_NO_MARKER = -1;

// The bytes, read as the decoder reads them: 0 past the end.
class CJpegBytes {
public:
    CJpegBytes(const unsigned char* p, size_t n) : m_p(p), m_n(n) {}
    bool atEnd() const { return m_pos >= m_n; }
    unsigned get8() { return m_pos < m_n ? m_p[m_pos++] : 0u; }
    unsigned get16() { return (get8() << 8) | get8(); }
    void skip(size_t n) { m_pos = n < m_n - std::min(m_pos, m_n) ? m_pos + n : m_n; }

    // The next marker: 0xFF, fill bytes 0xFF, then the marker code;
    // K_NO_MARKER when another byte stands there (it is used up).
    int marker()
    {
        if (get8() != 0xFF)
            return K_NO_MARKER;
        unsigned x = get8();
        while (x == 0xFF && !atEnd())
            x = get8();
        return (int)x;
    }

    // Past entropy-coded data: the next marker that is neither a stuffed
    // zero nor a restart marker (K_NO_MARKER at the end of the bytes).
    int markerAfterScan()
    {
        while (!atEnd()) {
            if (get8() != 0xFF)
                continue;
            unsigned x = get8();
            while (x == 0xFF && !atEnd())
                x = get8();
            if (x != 0 && !(x >= 0xD0 && x <= 0xD7))
                return (int)x;
        }
        return K_NO_MARKER;
    }

private:
    const unsigned char* m_p;
    size_t m_n;
    size_t m_pos = 0;
};

class CJpegWalk {
public:
    explicit CJpegWalk(CJpegBytes& b) : m_b(b) {}

    string run()
    {
        if (m_b.marker() != 0xD8)
            return ""; // no JPEG file (the decoder is told by its own test)
        for (int m = m_b.marker(); !m_b.atEnd() || m != K_NO_MARKER;) {
            if (m == K_NO_MARKER) { // stray byte: look for the next marker
                m = m_b.marker();
                continue;
            }
            if (m == 0xD9)
                return "";
            string sWhy;
            bool isScan = false;
            if (!segment(m, sWhy, isScan) || !sWhy.empty())
                return sWhy; // a fault, or the decoder stops here anyway
            m = isScan ? m_b.markerAfterScan() : m_b.marker();
        }
        return "";
    }

private:
    // One segment after its marker; false when the decoder would stop at it.
    bool segment(int m, string& sWhy, bool& isScan)
    {
        if (m == 0xC4)
            return huffmanTables(sWhy);
        if (m == 0xDA) {
            isScan = true;
            return scanHeader(sWhy);
        }
        if (m >= 0xC0 && m <= 0xC2)
            m_isProgressive = m == 0xC2;
        const unsigned len = m_b.get16();
        if (len < 2)
            return false;
        m_b.skip(len - 2);
        return true;
    }

    // DHT: tables until the segment's length is used up, as the decoder
    // reads them.
    bool huffmanTables(string& sWhy)
    {
        long L = (long)m_b.get16() - 2;
        while (L > 0) {
            const unsigned q = m_b.get8();
            const unsigned tc = q >> 4, th = q & 15;
            if (tc > 1 || th > 3)
                return false;
            unsigned n = 0;
            for (int i = 0; i < 16; i++)
                n += m_b.get8();
            if (n > 256) {
                sWhy = "bad Huffman table (" + v2s(n) + " codes)";
                return false;
            }
            m_b.skip(n);
            m_hasTable[tc][th] = true;
            L -= 17 + (long)n;
        }
        return L == 0;
    }

    // SOS: every Huffman table the scan decodes with must exist.
    bool scanHeader(string& sWhy)
    {
        const unsigned len = m_b.get16();
        const unsigned nComp = m_b.get8();
        if (nComp < 1 || nComp > 4 || len != 6 + 2 * nComp)
            return false;
        unsigned dc[4] = {}, ac[4] = {};
        for (unsigned i = 0; i < nComp; i++) {
            m_b.get8(); // component id
            const unsigned q = m_b.get8();
            dc[i] = q >> 4;
            ac[i] = q & 15;
            if (dc[i] > 3 || ac[i] > 3)
                return false;
        }
        const unsigned specStart = m_b.get8();
        m_b.get8(); // spectral end
        const unsigned succHigh = m_b.get8() >> 4;
        // Baseline scans use both tables; progressive ones the DC table in
        // a first DC scan and the AC table in AC scans.
        const bool isDC = !m_isProgressive || (specStart == 0 && succHigh == 0);
        const bool isAC = !m_isProgressive || specStart > 0;
        for (unsigned i = 0; i < nComp; i++) {
            if ((isDC && !m_hasTable[0][dc[i]]) || (isAC && !m_hasTable[1][ac[i]])) {
                sWhy = "bad Huffman table (a scan uses one the file does not define)";
                return false;
            }
        }
        return true;
    }

    CJpegBytes& m_b;
    bool m_isProgressive = false;
    bool m_hasTable[2][4] = {};
};

} // namespace

string jpegCheck(const unsigned char* p, size_t n)
{
    CJpegBytes b(p, n);
    CJpegWalk walk(b);
    const string sWhy = walk.run();
    return sWhy.empty() ? "" : "JPEG header: " + sWhy;
}

} // namespace ctl
