// Data URIs (base64) and relative file references of glTF documents.
#include "VoGltfUri.h"

#include <new>

namespace Vo3d {
namespace gltf {

namespace {

bool refuse(string& sWhy, const string& s)
{
    sWhy = s;
    return false;
}

// The value of a base64 digit, -1 for any other character.
int base64Digit(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// The value of each base64 character; 0xff for the others.
struct TBase64Table {
    uint8_t m_v[256];
    TBase64Table()
    {
        for (int c = 0; c < 256; c++) {
            const int d = base64Digit((char)c);
            m_v[c] = d < 0 ? 0xff : (uint8_t)d;
        }
    }
};

// Padded base64 (groups of four characters, "=" or "==" only at the very end).
bool decodeBase64(const char* p, size_t n, std::vector<uint8_t>& out, string& sWhy)
{
    static const TBase64Table k_table;
    if (n % 4 != 0)
        return refuse(sWhy, "base64 data of " + std::to_string(n) + " characters is not padded to groups of 4");
    size_t nPad = 0;
    while (nPad < 2 && nPad < n && p[n - 1 - nPad] == '=')
        nPad++;
    const size_t nDigit = n - nPad;
    out.resize(nDigit / 4 * 3 + (nPad == 2 ? 1 : nPad == 1 ? 2 : 0));
    uint8_t* o = out.data();
    uint32_t acc = 0;
    for (size_t i = 0; i < nDigit; i++) {
        const uint8_t d = k_table.m_v[(unsigned char)p[i]];
        if (d == 0xff) {
            out.clear();
            return refuse(sWhy, "bad base64 character at " + std::to_string(i));
        }
        acc = (acc << 6) | d;
        if ((i & 3) == 3) {
            *o++ = (uint8_t)(acc >> 16);
            *o++ = (uint8_t)(acc >> 8);
            *o++ = (uint8_t)acc;
            acc = 0;
        }
    }
    // The last group: 2 digits and "==" give one byte, 3 digits and "=" two.
    if (nPad == 2) {
        *o++ = (uint8_t)(acc >> 4);
    } else if (nPad == 1) {
        *o++ = (uint8_t)(acc >> 10);
        *o++ = (uint8_t)(acc >> 2);
    }
    return true;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Percent escapes decoded; a NUL (written or escaped) or a "%" without two
// hex digits fails.
bool percentDecode(const string& s, string& out, string& sWhy)
{
    out.clear();
    for (size_t i = 0; i < s.size(); i++) {
        char c = s[i];
        if (c == '%') {
            const int hi = i + 2 < s.size() ? hexDigit(s[i + 1]) : -1;
            const int lo = hi >= 0 ? hexDigit(s[i + 2]) : -1;
            if (lo < 0)
                return refuse(sWhy, "bad percent escape at " + std::to_string(i));
            c = (char)(hi * 16 + lo);
            i += 2;
        }
        if (c == '\0')
            return refuse(sWhy, "NUL character");
        out.push_back(c == '\\' ? '/' : c);
    }
    return true;
}

// The segments of a relative path with "." and empty ones dropped and each
// ".." taking back the segment before it; false when a ".." would climb
// above the start.
bool walkSegments(const string& sPath, string& sOut, string& sWhy)
{
    std::vector<string> segs;
    size_t b = 0;
    while (b <= sPath.size()) {
        size_t e = sPath.find('/', b);
        if (e == string::npos)
            e = sPath.size();
        const string seg = sPath.substr(b, e - b);
        if (seg == "..") {
            if (segs.empty())
                return refuse(sWhy, "leaves the document's folder");
            segs.pop_back();
        } else if (!seg.empty() && seg != ".") {
            segs.push_back(seg);
        }
        b = e + 1;
    }
    if (segs.empty())
        return refuse(sWhy, "names no file");
    sOut.clear();
    for (const string& seg : segs)
        sOut += (sOut.empty() ? "" : "/") + seg;
    return true;
}

} // namespace

bool isDataUri(const string& sUri) { return sUri.size() >= 5 && s2lower(sUri.substr(0, 5)) == "data:"; }

bool decodeDataUri(const string& sUri, std::vector<uint8_t>& out, string& sMime, string& sWhy)
{
    out.clear();
    sMime.clear();
    if (!isDataUri(sUri))
        return refuse(sWhy, "not a data: URI");
    const size_t comma = sUri.find(',');
    if (comma == string::npos)
        return refuse(sWhy, "data: URI without ','");
    const string sHead = sUri.substr(5, comma - 5);
    const size_t semi = sHead.rfind(';');
    if (semi == string::npos || s2lower(sHead.substr(semi + 1)) != "base64")
        return refuse(sWhy, "data: URI not in base64");
    sMime = sHead.substr(0, sHead.find(';'));
    try {
        if (decodeBase64(sUri.data() + comma + 1, sUri.size() - comma - 1, out, sWhy))
            return true;
    } catch (const std::bad_alloc&) {
        sWhy = "out of memory decoding a data: URI";
    }
    out.clear();
    return false;
}

bool resolveFileUri(const string& sUri, const string& sFolder, string& sPath, string& sWhy)
{
    if (sUri.empty())
        return refuse(sWhy, "empty URI");
    if (sUri.find_first_of("?#") != string::npos)
        return refuse(sWhy, "URI with a query or fragment");
    string sDec;
    if (!percentDecode(sUri, sDec, sWhy))
        return false;
    if (sDec[0] == '/')
        return refuse(sWhy, "absolute path");
    // A colon in the first segment is a scheme ("http:", "file:") or a drive ("C:").
    if (sDec.substr(0, sDec.find('/')).find(':') != string::npos)
        return refuse(sWhy, "URI with a scheme or drive");
    string sRel;
    if (!walkSegments(sDec, sRel, sWhy))
        return false;
    sPath = sFolder + sRel;
    return true;
}

} // namespace gltf
} // namespace Vo3d
