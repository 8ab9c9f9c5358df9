// Fonts of the text renderer: a TrueType face rasterised on demand into a
// glyph atlas, and a built-in ASCII font that needs no file.
#pragma once

#include "VoGlyphAtlas.h"

#include <ctl.h>

#include <unordered_map>

struct stbtt_fontinfo;

namespace Vo3d {

using ctl::string;

// One corner of a text triangle: position in pixels relative to the text's
// origin (y up) and texture coordinate in atlas pixels.
struct TTextVert {
    float x, y, u, v;
};

class CTextFont {
public:
    CTextFont(int atlasSize, int atlasMax) : m_atlas(atlasSize, atlasMax) {}
    virtual ~CTextFont() {}
    CTextFont(const CTextFont&) = delete;
    CTextFont& operator=(const CTextFont&) = delete;

    // Appends two triangles per visible glyph of the UTF-8 text str at pixel
    // size px. The pen starts at (0, 0) on the first baseline; "\n" starts
    // the next line one line height lower. Glyph corners land on whole
    // pixels. Glyphs new to the atlas are rasterised into it now.
    virtual void layout(const string& str, int px, std::vector<TTextVert>& out) = 0;
    CGlyphAtlas& atlas() { return m_atlas; }

protected:
    CGlyphAtlas m_atlas;
};

// A TrueType (or OpenType with TrueType outlines) font file. Glyphs are
// rasterised once per pixel size on first use; a code point the font lacks
// draws as its glyph 0, the missing-glyph box. When the atlas is full at its
// largest size it is emptied and the text being laid out is rasterised anew.
class CTrueTypeFont : public CTextFont {
public:
    // Null (with an error logged) when the file cannot be read or is not a
    // font whose table directory fits inside the file.
    static std::unique_ptr<CTrueTypeFont> load(const string& sFile, int atlasMax);
    ~CTrueTypeFont() override;
    void layout(const string& str, int px, std::vector<TTextVert>& out) override;

private:
    struct TGlyph {
        int x = 0, y = 0, w = 0, h = 0; // place in the atlas (w or h 0: nothing to draw)
        int x0 = 0, y0 = 0;             // bitmap box relative to the pen, y down
    };
    CTrueTypeFont(std::vector<unsigned char> data, int atlasMax);
    void layoutOnce(const string& str, int px, std::vector<TTextVert>& out);
    const TGlyph& glyph(int glyphIdx, int px, float scale);
    bool rasterise(TGlyph& g, int glyphIdx, float scale);

    std::vector<unsigned char> m_data;
    std::unique_ptr<stbtt_fontinfo> m_pInfo;
    std::unordered_map<uint64_t, TGlyph> m_glyphs; // key: pixel size << 32 | glyph index
};

// The built-in font: stb_easy_font's segment glyphs, printable ASCII only
// (any other character draws as "?", its missing-glyph sign). Its design
// has 12 units per line; one unit is drawn as round(px / 12) pixels (at
// least 1), so sizes are whole multiples of 12 pixels per line.
class CBuiltinFont : public CTextFont {
public:
    CBuiltinFont();
    void layout(const string& str, int px, std::vector<TTextVert>& out) override;
    static int unitOf(int px);

private:
    string m_ascii;
    std::vector<char> m_quads;
};

} // namespace Vo3d
