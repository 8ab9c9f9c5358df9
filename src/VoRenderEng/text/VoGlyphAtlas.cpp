// A square alpha texture that glyph bitmaps are packed into (stb_rect_pack).
#include "VoGlyphAtlas.h"

// The packer is compiled here, with internal linkage (header-only stb).
#define STB_RECT_PACK_IMPLEMENTATION
#define STBRP_STATIC
#include <stb/stb_rect_pack.h>

#include "VoRenderEng/VoGLState.h"

#include <GLES2/gl2.h>

#include <algorithm>

namespace Vo3d {

// ctx keeps pointers into nodes, so resizing nodes is only valid together with a new
// stbrp_init_target(), as resetPacker() does.
struct CGlyphAtlas::TPacker {
    stbrp_context ctx;
    std::vector<stbrp_node> nodes;
};

CGlyphAtlas::CGlyphAtlas(int initSize, int maxSize)
    : m_size(std::max(1, initSize)), m_maxSize(std::max(initSize, maxSize)), m_pPacker(new TPacker())
{
    m_pixels.assign((size_t)m_size * (size_t)m_size, 0);
    resetPacker();
}

CGlyphAtlas::~CGlyphAtlas() { dropGL(); }

void CGlyphAtlas::releaseGL()
{
    if (m_texId != 0)
        VoGLState::get().deleteTexture(m_texId);
    m_texId = 0;
    m_texSize = 0;
}

// Forgets all placements but leaves the pixels alone. With one node per pixel of width, stb does
// not round rectangle widths up.
void CGlyphAtlas::resetPacker()
{
    m_pPacker->nodes.resize((size_t)m_size);
    stbrp_init_target(&m_pPacker->ctx, m_size, m_size, m_pPacker->nodes.data(), m_size);
}

// Tries to pack, grows and tries again until the rectangle fits or the side has reached m_maxSize.
// With side 256 and limit 1024, a 300x20 rectangle fails at first, then fits above the old square
// once the side is 512. Sizes over the limit are refused first, as growing could not help them.
bool CGlyphAtlas::alloc(int w, int h, int& x, int& y)
{
    if (w <= 0 || h <= 0 || w > m_maxSize || h > m_maxSize)
        return false;
    for (;;) {
        stbrp_rect r{};
        r.w = w;
        r.h = h;
        if (stbrp_pack_rects(&m_pPacker->ctx, &r, 1) && r.was_packed) {
            x = r.x;
            y = r.y;
            return true;
        }
        if (!grow())
            return false;
    }
}

// Doubles the side, keeping the old pixels in the bottom-left corner: the
// packer starts with that corner taken, so nothing moves.
bool CGlyphAtlas::grow()
{
    if (m_size >= m_maxSize)
        return false;
    const int oldSize = m_size;
    m_size = std::min(m_size * 2, m_maxSize);
    std::vector<uint8_t> pixels((size_t)m_size * (size_t)m_size, 0);
    // Copied row by row because the row length changes: going from 256 to 512, row 1 moves from
    // index 256 to index 512. Pixel positions stay valid, but texture coordinates divided by the
    // side do not.
    for (int y = 0; y < oldSize; y++)
        std::copy_n(m_pixels.begin() + (ptrdiff_t)y * oldSize, oldSize, pixels.begin() + (ptrdiff_t)y * m_size);
    m_pixels.swap(pixels);
    resetPacker();
    stbrp_rect used{};
    used.w = oldSize;
    used.h = oldSize;
    // Must be the first rectangle in the empty packer, so that it lands at (0, 0), over the copied
    // pixels.
    stbrp_pack_rects(&m_pPacker->ctx, &used, 1);
    m_dirtyY0 = 0;
    m_dirtyY1 = m_size;
    return true;
}

void CGlyphAtlas::markDirty(int y0, int y1)
{
    // Rows y0 up to but not including y1. One range is kept, so marking 10..20 and then 50..60
    // sends 10..60, with the rows between.
    y0 = std::max(0, y0);
    y1 = std::min(m_size, y1);
    if (y0 >= y1)
        return;
    if (m_dirtyY0 >= m_dirtyY1) {
        m_dirtyY0 = y0;
        m_dirtyY1 = y1;
        return;
    }
    m_dirtyY0 = std::min(m_dirtyY0, y0);
    m_dirtyY1 = std::max(m_dirtyY1, y1);
}

void CGlyphAtlas::clear()
{
    std::fill(m_pixels.begin(), m_pixels.end(), (uint8_t)0);
    resetPacker();
    // Positions given out earlier may now be reused for other glyphs; the changed number is how a
    // holder can tell that its positions are stale.
    m_generation++;
    markDirty(0, m_size);
}

// Changes pixels only: placements and the generation number stay as they are.
void CGlyphAtlas::fill(uint8_t v)
{
    std::fill(m_pixels.begin(), m_pixels.end(), v);
    markDirty(0, m_size);
}

void CGlyphAtlas::bind()
{
    if (!isLive()) {
        warnDead("CGlyphAtlas::bind()");
        return;
    }
    // The texture is made at the first bind, so the constructor needs no GL call. m_texSize is
    // still 0 then, which makes upload() send the whole atlas.
    if (m_texId == 0) {
        glGenTextures(1, &m_texId);
        VoGLState::get().activeTexture(GL_TEXTURE0);
        VoGLState::get().bindTexture2D(m_texId);
        // Glyphs are laid on whole pixels at their rasterised size.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else {
        VoGLState::get().activeTexture(GL_TEXTURE0);
        VoGLState::get().bindTexture2D(m_texId);
    }
    upload();
}

void CGlyphAtlas::upload()
{
    if (m_texSize == m_size && m_dirtyY0 >= m_dirtyY1)
        return;
    // Rows are one byte per pixel without padding. Under the default alignment of 4, a side of 130
    // would be read as 132 bytes per row and skew the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (m_texSize != m_size) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, m_size, m_size, 0, GL_ALPHA, GL_UNSIGNED_BYTE, m_pixels.data());
        m_texSize = m_size;
    } else {
        // Sends whole rows because OpenGL ES 2.0 has no row length setting for picking a narrower
        // part out of m_pixels.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, m_dirtyY0, m_size, m_dirtyY1 - m_dirtyY0, GL_ALPHA, GL_UNSIGNED_BYTE,
                        row(m_dirtyY0));
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    m_dirtyY0 = m_dirtyY1 = 0;
}

} // namespace Vo3d
