// A square single-channel (alpha) texture that glyph bitmaps are packed into.
#pragma once

#include "core/VoGLGen.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Vo3d {

// Pixels are kept on the CPU side as well: glyphs are written there and the
// rows that changed go to the GL texture on the next bind(), so adding glyphs
// costs one partial upload per frame at most and unchanged text none.
// Growing (doubling, up to the largest size) keeps every packed glyph where
// it was, so pixel coordinates stay valid; clear() forgets everything and
// bumps the generation, which tells users that their coordinates are stale.
// The texture name is made on the first bind() and deleted by the destructor,
// or at engine release if the atlas still lives. The atlas belongs to the GL
// context generation it was made in: once that has ended bind() makes no GL
// call (one warning) and destruction deletes nothing (VoGLGen.h).
class CGlyphAtlas : public TGLGenStamp {
public:
    CGlyphAtlas(int initSize, int maxSize);
    ~CGlyphAtlas() override;

    // Room for a w x h bitmap at (x, y); grows when needed. False when even
    // the largest atlas has no room.
    bool alloc(int w, int h, int& x, int& y);
    // Pixel row y (size() bytes); mark the rows written with markDirty.
    uint8_t* row(int y) { return m_pixels.data() + (size_t)y * (size_t)m_size; }
    void markDirty(int y0, int y1);
    // Forgets every packed bitmap and bumps the generation.
    void clear();
    // Sets every pixel (a plain white atlas for quads without glyphs).
    void fill(uint8_t v);

    int size() const { return m_size; }
    unsigned generation() const { return m_generation; }
    unsigned texId() const { return m_texId; }
    // Uploads pending rows and binds the texture on the active unit.
    void bind();

private:
    void releaseGL() override;
    void resetPacker();
    bool grow();
    void upload();

    int m_size;
    int m_maxSize;
    unsigned m_generation = 0;
    std::vector<uint8_t> m_pixels;
    struct TPacker; // stb_rect_pack's state, private to the atlas source
    std::unique_ptr<TPacker> m_pPacker;
    unsigned m_texId = 0;
    int m_texSize = 0;       // size of the GL texture's storage (0: none)
    int m_dirtyY0 = 0;       // rows [m_dirtyY0, m_dirtyY1) differ from the texture
    int m_dirtyY1 = 0;
};

} // namespace Vo3d
