// Text drawing of the render engine: font table, text cache, batched drawing.
#include "VoTextRenderer.h"

#include "VoRenderEng/VoGLState.h"
#include "core/VoRenderAdpStd.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace Vo3d {

namespace {

constexpr int K_atlasLimit = 2048;
constexpr size_t K_maxSpare = 64;

// Mixes font address, size and text into one hash. Different texts may share a key, so mesh()
// still compares all three.
size_t textKey(const CTextFont* pFont, int px, const string& str)
{
    size_t h = std::hash<std::string_view>()(std::string_view(str));
    const size_t K_golden = (size_t)0x9e3779b97f4a7c15ull; // its low half on 32-bit targets
    h ^= std::hash<const void*>()(pFont) + K_golden + (h << 6) + (h >> 2);
    h ^= std::hash<int>()(px) + K_golden + (h << 6) + (h >> 2);
    return h;
}

int clampPx(int px)
{
    if (px <= 0)
        return CTextRenderer::K_dfltPx;
    return std::min(px, CTextRenderer::K_maxPx);
}

} // namespace

CTextRenderer::CTextRenderer() : m_pBuiltin(new CBuiltinFont())
{
    GLint maxTex = 0;
    if (m_program.isLive())
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTex);
    // A driver limit of 4096 gives 2048 and one of 1024 stays 1024. When the generation is not
    // live maxTex remains 0 and the result is 256.
    m_atlasMax = std::max(256, std::min<int>(K_atlasLimit, maxTex));
}

// Meshes first: they point at the fonts.
CTextRenderer::~CTextRenderer()
{
    m_queue.clear();
    m_cache.clear();
    m_spare.clear();
}

CTextFont& CTextRenderer::font(const string& sFontFile)
{
    if (sFontFile.empty())
        return *m_pBuiltin;
    auto it = m_fonts.find(sFontFile);
    // A failed load is stored as a null entry, so a bad file is read and logged once and its texts
    // use the built-in font from then on.
    if (it == m_fonts.end())
        it = m_fonts.emplace(sFontFile, CTrueTypeFont::load(sFontFile, m_atlasMax)).first;
    return it->second ? *it->second : *m_pBuiltin;
}

// Finds the laid-out text in the cache or builds it, preferably in a spare mesh whose buffer name
// can be reused. A hit may be stale; flush() rebuilds it.
CTextMesh& CTextRenderer::mesh(CTextFont& f, const string& str, int px)
{
    const size_t key = textKey(&f, px, str);
    auto range = m_cache.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) {
        CTextMesh& m = *it->second;
        if (m.font() == &f && m.px() == px && m.text() == str)
            return m;
    }
    std::unique_ptr<CTextMesh> p;
    if (!m_spare.empty()) {
        p = std::move(m_spare.back());
        m_spare.pop_back();
    } else {
        p.reset(new CTextMesh());
    }
    p->build(f, str, px, m_scratch);
    return *m_cache.emplace(key, std::move(p))->second;
}

void CTextRenderer::queue(const string& str, const TColor& c, const TVec2& pos, const string& sFontFile, int px)
{
    // Rejected before mesh(), so such a text is neither laid out nor cached. A position that is
    // not finite could not be rounded to a pixel.
    if (str.empty() || !m_program.isUsable() || !(std::isfinite(pos.x) && std::isfinite(pos.y)))
        return;
    CTextMesh& m = mesh(font(sFontFile), str, clampPx(px));
    m.m_lastFrame = m_frame;
    // A blank text has no vertices and needs no drawing. A stale one is queued regardless, because
    // its count is only settled by the rebuild in flush().
    if (m.vertNum() > 0 || m.isStale())
        m_queue.push_back(TItem{&m, c, pos});
}

void CTextRenderer::flush()
{
    if (m_queue.empty())
        return;
    if (!m_program.isUsable()) { // its generation ended after the texts were queued
        m_queue.clear();
        return;
    }
    // A text laid out later in this batch may have emptied an atlas.
    for (TItem& it : m_queue)
        if (it.pMesh->isStale())
            it.pMesh->build(*it.pMesh->font(), it.pMesh->text(), it.pMesh->px(), m_scratch);

    // Through the state tracker, so the scene's next calls see the state as
    // the text left it: program, blending, depth test, attribute arrays.
    VoGLState& st = VoGLState::get();
    long prevProgram = st.currentProgram();
    // A negative value means the tracker does not know the program, so GL is asked; otherwise the
    // wrong one would be restored below.
    if (prevProgram < 0) {
        GLint cur = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &cur);
        prevProgram = cur;
    }
    int vp[4] = {0, 0, 0, 0};
    st.getViewport(vp);
    const bool hadDepth = st.isEnabled(GL_DEPTH_TEST);
    const bool hadBlend = st.isEnabled(GL_BLEND);
    // Text lies at a fixed depth of 0 in clip space, so the depth test could hide it behind the
    // scene.
    st.disable(GL_DEPTH_TEST);
    st.enable(GL_BLEND);
    m_program.use();
    m_program.setViewSize((float)vp[2], (float)vp[3]);
    drawQueue();
    st.useProgram((unsigned)prevProgram);
    if (hadDepth)
        st.enable(GL_DEPTH_TEST);
    if (!hadBlend)
        st.disable(GL_BLEND);
    m_queue.clear();
}

void CTextRenderer::drawQueue()
{
    VoGLState& st = VoGLState::get();
    st.enableAttrib(CTextProgram::K_attrPos);
    st.enableAttrib(CTextProgram::K_attrUV);
    const CGlyphAtlas* pBound = nullptr;
    // Queue order is kept, so later texts cover earlier ones. The atlas is bound only when it
    // differs from the previous item's; texts that alternate between fonts therefore bind each
    // time.
    for (const TItem& it : m_queue) {
        if (it.pMesh->vertNum() == 0)
            continue;
        CGlyphAtlas& atlas = it.pMesh->font()->atlas();
        if (&atlas != pBound) {
            atlas.bind();
            m_program.setAtlasSize(atlas.size());
            pBound = &atlas;
        }
        m_program.setColor(it.color.r, it.color.g, it.color.b, it.color.a);
        // Rounds to the nearest whole pixel, halves upwards (10.5 gives 11, -0.5 gives 0), so that
        // glyph texels stay aligned with screen pixels.
        m_program.setOrigin(std::floor(it.pos.x + 0.5f), std::floor(it.pos.y + 0.5f));
        it.pMesh->draw();
    }
    st.disableAttrib(CTextProgram::K_attrPos);
    st.disableAttrib(CTextProgram::K_attrUV);
}

void CTextRenderer::endFrame()
{
    // Must precede evict(): the items hold plain pointers to meshes that it may destroy or
    // recycle.
    m_queue.clear(); // never drawn: the frame ended without a flush
    // An overfull cache keeps only the texts queued in this frame. Otherwise old texts are swept
    // every 32nd frame, and not before m_frame exceeds K_keepFrames, since the unsigned age limit
    // would wrap around and drop everything.
    if (m_cache.size() > K_maxCached)
        evict(m_frame);
    else if (m_frame % 32 == 0 && m_frame > K_keepFrames)
        evict(m_frame - K_keepFrames);
    m_frame++;
}

// Drops texts last drawn before frame olderThan; keeps a few for their buffer.
void CTextRenderer::evict(uint64_t olderThan)
{
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        if (it->second->m_lastFrame >= olderThan) {
            ++it;
            continue;
        }
        // Once the spare list holds K_maxSpare meshes, the erase below destroys the mesh along
        // with its buffer.
        if (m_spare.size() < K_maxSpare)
            m_spare.push_back(std::move(it->second));
        it = m_cache.erase(it);
    }
}

} // namespace Vo3d
