// TrueType fonts for the text renderer (stb_truetype), rasterised on demand.
#include "VoTextFont.h"

#include "VoUtf8.h"

#include "ctl/ctlFileIn.h"

// Compiled here, with internal linkage (header-only stb).
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

#include <cmath>

namespace Vo3d {

using namespace ctl;

namespace {

constexpr int K_atlasStart = 256;
constexpr size_t K_maxFontBytes = 64 << 20;

uint32_t be16(const std::vector<unsigned char>& d, size_t at) { return (uint32_t)d[at] << 8 | d[at + 1]; }
uint32_t be32(const std::vector<unsigned char>& d, size_t at) { return be16(d, at) << 16 | be16(d, at + 2); }

bool readFile(const string& sFile, std::vector<unsigned char>& data)
{
    return readWholeFile(sFile, data, K_maxFontBytes) == TE_fileRead::OK && !data.empty();
}

// The table directory of the first font in the file lies inside the file and
// so does every table it lists. stb_truetype trusts these offsets blindly.
int checkedFontOffset(const std::vector<unsigned char>& d)
{
    // stb reads up to byte 16 to tell a font collection's first offset.
    if (d.size() < 16)
        return -1;
    const int ofs = stbtt_GetFontOffsetForIndex(d.data(), 0);
    if (ofs < 0 || (size_t)ofs + 12 > d.size())
        return -1;
    const size_t numTables = be16(d, (size_t)ofs + 4);
    const size_t dirEnd = (size_t)ofs + 12 + 16 * numTables;
    if (numTables == 0 || dirEnd > d.size())
        return -1;
    for (size_t rec = (size_t)ofs + 12; rec < dirEnd; rec += 16) {
        const uint64_t tOfs = be32(d, rec + 8), tLen = be32(d, rec + 12);
        if (tOfs + tLen > d.size())
            return -1;
    }
    return ofs;
}

// Glyphs are scaled by pixel height / (ascent - descent): a font whose
// metrics give no height would scale them by infinity.
bool hasLineHeight(const stbtt_fontinfo& info)
{
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    return ascent - descent > 0;
}

void addQuad(std::vector<TTextVert>& out, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
             float v1)
{
    // (x0, y0) bottom-left on screen; v0 is the atlas row of the top edge.
    const TTextVert bl{x0, y0, u0, v1}, br{x1, y0, u1, v1}, tr{x1, y1, u1, v0}, tl{x0, y1, u0, v0};
    out.insert(out.end(), {bl, br, tr, bl, tr, tl});
}

} // namespace

std::unique_ptr<CTrueTypeFont> CTrueTypeFont::load(const string& sFile, int atlasMax)
{
    std::vector<unsigned char> data;
    if (!readFile(sFile, data)) {
        logErr("CTrueTypeFont::load() cannot read font file [" + sFile + "]");
        return nullptr;
    }
    if (checkedFontOffset(data) < 0) {
        logErr("CTrueTypeFont::load() not a usable TrueType font [" + sFile + "]");
        return nullptr;
    }
    std::unique_ptr<CTrueTypeFont> p(new CTrueTypeFont(std::move(data), atlasMax));
    if (!stbtt_InitFont(p->m_pInfo.get(), p->m_data.data(), checkedFontOffset(p->m_data)) || !hasLineHeight(*p->m_pInfo)) {
        logErr("CTrueTypeFont::load() not a usable TrueType font [" + sFile + "]");
        return nullptr;
    }
    logInfo("CTrueTypeFont::load() [" + sFile + "]");
    return p;
}

CTrueTypeFont::CTrueTypeFont(std::vector<unsigned char> data, int atlasMax)
    : CTextFont(K_atlasStart, atlasMax), m_data(std::move(data)), m_pInfo(new stbtt_fontinfo())
{
}

CTrueTypeFont::~CTrueTypeFont() {}

void CTrueTypeFont::layout(const string& str, int px, std::vector<TTextVert>& out)
{
    const size_t start = out.size();
    const unsigned gen = m_atlas.generation();
    layoutOnce(str, px, out);
    if (m_atlas.generation() != gen) { // emptied on the way: earlier glyphs moved
        out.resize(start);
        layoutOnce(str, px, out);
    }
}

void CTrueTypeFont::layoutOnce(const string& str, int px, std::vector<TTextVert>& out)
{
    const stbtt_fontinfo* info = m_pInfo.get();
    const float scale = stbtt_ScaleForPixelHeight(info, (float)px);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(info, &ascent, &descent, &lineGap);
    const float lineH = std::round((float)(ascent - descent + lineGap) * scale);
    float penX = 0.0f, baseY = 0.0f;
    int prev = -1;
    const char* p = str.data();
    const char* end = p + str.size();
    while (p < end) {
        const uint32_t cp = utf8Next(p, end);
        if (cp == '\n') {
            penX = 0.0f;
            baseY -= lineH;
            prev = -1;
            continue;
        }
        if (isControlCp(cp))
            continue;
        const int idx = stbtt_FindGlyphIndex(info, (int)cp);
        if (prev >= 0)
            penX += (float)stbtt_GetGlyphKernAdvance(info, prev, idx) * scale;
        const TGlyph& g = glyph(idx, px, scale);
        if (g.w > 0 && g.h > 0) {
            const float x0 = std::round(penX) + (float)g.x0, top = baseY - (float)g.y0;
            addQuad(out, x0, top - (float)g.h, x0 + (float)g.w, top, (float)g.x, (float)g.y, (float)(g.x + g.w),
                    (float)(g.y + g.h));
        }
        int adv = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(info, idx, &adv, &lsb);
        penX += (float)adv * scale;
        prev = idx;
    }
}

const CTrueTypeFont::TGlyph& CTrueTypeFont::glyph(int glyphIdx, int px, float scale)
{
    const uint64_t key = (uint64_t)(uint32_t)px << 32 | (uint32_t)glyphIdx;
    auto it = m_glyphs.find(key);
    if (it != m_glyphs.end())
        return it->second;
    TGlyph g;
    if (!rasterise(g, glyphIdx, scale)) {
        // Full at the largest size: start over with an empty atlas.
        m_atlas.clear();
        m_glyphs.clear();
        if (!rasterise(g, glyphIdx, scale))
            g.w = g.h = 0;
    }
    return m_glyphs.emplace(key, g).first->second;
}

// Renders the glyph's bitmap into the atlas (one pixel of space around it).
bool CTrueTypeFont::rasterise(TGlyph& g, int glyphIdx, float scale)
{
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(m_pInfo.get(), glyphIdx, scale, scale, &x0, &y0, &x1, &y1);
    g.x0 = x0;
    g.y0 = y0;
    g.w = x1 - x0;
    g.h = y1 - y0;
    if (g.w <= 0 || g.h <= 0) {
        g.w = g.h = 0; // a blank such as the space
        return true;
    }
    int ax = 0, ay = 0;
    if (!m_atlas.alloc(g.w + 1, g.h + 1, ax, ay))
        return false;
    g.x = ax;
    g.y = ay;
    stbtt_MakeGlyphBitmap(m_pInfo.get(), m_atlas.row(ay) + ax, g.w, g.h, m_atlas.size(), scale, scale, glyphIdx);
    m_atlas.markDirty(ay, ay + g.h);
    return true;
}

} // namespace Vo3d
