// The vertex buffer of one laid-out text (font, pixel size, string).
#pragma once

#include "VoTextFont.h"

#include <cstdint>

namespace Vo3d {

// Built once and drawn every frame the same text is shown; colour and
// position are uniforms, so neither touches the buffer. The buffer name is
// deleted by the destructor, or at engine release if the mesh still lives;
// once its GL context generation has ended the mesh uploads and draws
// nothing (one warning) and its destruction deletes nothing (VoGLGen.h).
class CTextMesh : public TGLGenStamp {
public:
    CTextMesh() {}
    ~CTextMesh() override;

    // Lays the text out in font and uploads it (reusing the buffer name).
    void build(CTextFont& font, const string& sText, int px, std::vector<TTextVert>& scratch);
    // The atlas was emptied since the build: glyph coordinates are stale.
    bool isStale() const { return m_pFont && m_atlasGen != m_pFont->atlas().generation(); }
    // Sets the attribute pointers and draws (the program is current).
    void draw() const;

    CTextFont* font() const { return m_pFont; }
    const string& text() const { return m_sText; }
    int px() const { return m_px; }
    size_t vertNum() const { return m_vertNum; }

    uint64_t m_lastFrame = 0; // last frame it was drawn in (the cache's bookkeeping)

private:
    void releaseGL() override;

    CTextFont* m_pFont = nullptr;
    string m_sText;
    int m_px = 0;
    unsigned m_atlasGen = 0;
    unsigned m_vbo = 0;
    size_t m_vertNum = 0;
};

} // namespace Vo3d
