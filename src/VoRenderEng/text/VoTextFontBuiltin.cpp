// The built-in font: stb_easy_font's segment glyphs as quads over a white atlas.
#include "VoTextFont.h"

#include "VoUtf8.h"

#include <stb/stb_easy_font.h>

#include <algorithm>

namespace Vo3d {

using namespace ctl;

namespace {

constexpr int K_unitsPerLine = 12;  // stb_easy_font's line advance
constexpr int K_unitsAscent = 7;    // its capitals: rows 0..6 below the line's top
constexpr int K_maxQuadBytesPerChar = 64 * 24; // a glyph has far fewer segments
constexpr float K_whiteTexel = 2.0f;           // the middle of the 4 x 4 white atlas

} // namespace

CBuiltinFont::CBuiltinFont() : CTextFont(4, 4) { m_atlas.fill(255); }

int CBuiltinFont::unitOf(int px) { return std::max(1, (px + K_unitsPerLine / 2) / K_unitsPerLine); }

void CBuiltinFont::layout(const string& str, int px, std::vector<TTextVert>& out)
{
    // Its glyph table covers " ".."~" only: everything else must be mapped.
    m_ascii.clear();
    const char* p = str.data();
    const char* end = p + str.size();
    while (p < end) {
        const uint32_t cp = utf8Next(p, end);
        if (cp == '\n' || (cp >= 0x20 && cp < 0x7F))
            m_ascii += (char)cp;
        else if (!isControlCp(cp))
            m_ascii += '?';
    }
    if (m_ascii.empty())
        return;
    m_quads.resize(m_ascii.size() * K_maxQuadBytesPerChar);
    const int quadNum = stb_easy_font_print(0.0f, 0.0f, &m_ascii[0], nullptr, m_quads.data(), (int)m_quads.size());
    const float unit = (float)unitOf(px);
    const float w = K_whiteTexel;
    for (int q = 0; q < quadNum; q++) {
        // Four corners of 16 bytes each (x, y, z, colour), y growing downwards.
        TTextVert c[4];
        for (int k = 0; k < 4; k++) {
            float xy[2];
            std::copy_n(m_quads.data() + (size_t)(q * 4 + k) * 16, sizeof(xy), (char*)xy);
            c[k] = TTextVert{xy[0] * unit, ((float)K_unitsAscent - xy[1]) * unit, w, w};
        }
        out.insert(out.end(), {c[0], c[1], c[2], c[0], c[2], c[3]});
    }
}

} // namespace Vo3d
