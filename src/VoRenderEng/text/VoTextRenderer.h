// Text drawing of the render engine: fonts, a cache of laid-out texts and
// the per-scene batch that draws them with the built-in text program.
#pragma once

#include "VoTextMesh.h"
#include "VoTextProgram.h"

#include <VoRenderAdp.h>

#include <unordered_map>

namespace Vo3d {

// Texts are queued while a scene draws and drawn together by flush(), so
// the program, depth-test and blend switches happen once per batch rather
// than once per text. Each distinct (font, size, string) keeps its vertex
// buffer in a cache; a text queued again in a later frame costs a hash
// lookup and a few uniforms, with no allocation and no upload. Texts not
// drawn for K_keepFrames frames give their buffer back; when more than
// K_maxCached are held, those not drawn in the frame just ended go at once
// (their buffer names are reused by new texts).
//
// Every GL object (program, atlas textures, vertex buffers) belongs to this
// renderer and is deleted with it; the render engine destroys it on release
// and on a new surface. Each is a device object of the GL context generation
// the renderer was made in (VoGLGen.h): once that has ended the renderer
// queues, draws and deletes nothing, and the engine makes a new one.
class CTextRenderer {
public:
    static constexpr int K_dfltPx = 16;
    static constexpr int K_maxPx = 256;
    static constexpr uint64_t K_keepFrames = 120;
    static constexpr size_t K_maxCached = 256;

    CTextRenderer();
    ~CTextRenderer();
    CTextRenderer(const CTextRenderer&) = delete;
    CTextRenderer& operator=(const CTextRenderer&) = delete;

    // sFontFile: a TrueType file path; empty for the built-in font (also used
    // when the file does not load, logged once). px outside 1..K_maxPx: 16,
    // or K_maxPx for larger sizes. pos: the first baseline's left end in
    // pixels from the viewport's bottom-left corner (rounded to whole pixels).
    void queue(const string& str, const TColor& c, const TVec2& pos, const string& sFontFile, int px);
    // Draws what was queued into the current framebuffer and viewport, then
    // puts back the program, depth test and blending as they were.
    void flush();
    // Frame bookkeeping: lets go of texts no longer shown.
    void endFrame();

    size_t cachedNum() const { return m_cache.size(); }
    size_t queuedNum() const { return m_queue.size(); }

private:
    struct TItem {
        CTextMesh* pMesh;
        TColor color;
        TVec2 pos;
    };
    CTextFont& font(const string& sFontFile);
    CTextMesh& mesh(CTextFont& f, const string& str, int px);
    void drawQueue();
    void evict(uint64_t olderThan);

    CTextProgram m_program;
    int m_atlasMax = 2048;
    std::unique_ptr<CTextFont> m_pBuiltin;
    std::unordered_map<string, std::unique_ptr<CTextFont>> m_fonts; // null: file did not load
    std::unordered_multimap<size_t, std::unique_ptr<CTextMesh>> m_cache;
    std::vector<std::unique_ptr<CTextMesh>> m_spare; // evicted, buffer name kept for reuse
    std::vector<TItem> m_queue;
    std::vector<TTextVert> m_scratch;
    uint64_t m_frame = 1;
};

} // namespace Vo3d
