// The render engine core: process-wide entry to rendering. It starts and
// stops the OpenGL ES 2.0 back end, holds the current render adapter and
// wraps the frame-level GL calls (clear, viewport, read-back, error code).
// Every call runs on the thread that owns the current GL context.
#pragma once

#include "../VoRenderAdp.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Vo3d {

class CTextRenderer;

extern VOENG_API const string K_sFileVert; // "VoShaderVert.vsh"
extern VOENG_API const string K_sFileFrag; // "VoShaderFrag.vsh"

class VOENG_API VoRenderEng {
public:
    virtual ~VoRenderEng();
    // The one instance, created on the first call and never destroyed.
    static VoRenderEng* getInstance();

    // Loads the shader pair from sPath_shader (ending in a separator) and
    // installs a new standard adapter. The first start after a release or a
    // new surface begins a new GL context generation; a restart keeps it. True when both files were read (a
    // program that failed to compile or link still counts, see the log).
    // Called again without releaseEng, it replaces the running adapter and
    // leaves the new program current; meshes of the old adapter then draw
    // nothing. On failure the running adapter, if any, stays in use.
    bool initEng(const string& sPath_shader);
    // Drops the current adapter and ends the GL context generation: every
    // device object still alive deletes its GL objects now, while the context
    // is current, and makes no GL call afterwards (see VoGLGen.h).
    void releaseEng();
    // The host reports a new drawing surface: the context of the running
    // generation is gone. Its objects are forgotten without a GL call, the
    // adapter is dropped, and the next initEng begins a new generation.
    void onSurfaceNew();
    // Restore after a context loss (VoEng::TCfg::m_isAutoRestore, passed on
    // by the facade): the standard mesh, texture and render-target adapters
    // made while it is on keep what they need to make their GL objects again
    // (see VoRenderAdpStd.h) and do so at their first draw or bind in a later
    // generation, on this thread. Off by default.
    void setAutoRestore(bool isOn) { m_isAutoRestore = isOn; }
    bool isAutoRestore() const { return m_isAutoRestore; }
    Sp<CRenderAdp> getCurRenderAdp() const { return m_pCurRenderAdp; }
    // The current adapter without a copy of the shared pointer, for the
    // per-object draw path; use it at once (a start or release replaces it).
    CRenderAdp* getCurRenderAdpRaw() const { return m_pCurRenderAdp.get(); }

    void clearScreen(const TColor& c);
    void clearDepthBuf();
    void onFrameStart();
    // Draws text still queued, then lets go of cached texts no longer shown.
    void onFrameEnd();
    int getGLErrCode() const;
    // Bottom-left W x H pixels, RGBA8, bottom row first, into ptr
    // (at least W*H*4 bytes).
    void readFramePixel(int W, int H, void* ptr) const;
    // Draws queued text first (it belongs to the viewport it was queued in).
    void setViewPort(const TRect& rect);
    // The rectangle last given to setViewPort (or set by beginTarget).
    TRect getViewPort() const { return m_viewRect; }

    // Forgets what the engine's GL state tracker knows and sets the
    // engine's base state again (program, depth test, texture unit 0,
    // blending). Host code that makes GL calls of its own between engine
    // calls must call this (or VoEng::invalidateGLState) before the engine
    // draws again.
    void invalidateGLState();

    // Text, drawn with the engine's own text program over everything drawn
    // before it: alpha-blended, without depth test, lights or fog. pos is the
    // left end of the first line's baseline in pixels from the viewport's
    // bottom-left corner (y up), rounded to whole pixels; "\n" starts a new
    // line below. str is UTF-8. sFontFile names a TrueType file (empty: the
    // built-in ASCII font, also used when the file does not load); px is
    // the pixel height from descender to ascender (built-in font: the line
    // height, in steps of 12 pixels), 16 when not positive, at most 256.
    // Texts are queued and drawn together by flushText(), which scenes call
    // after their text items, and which setViewPort, beginTarget, endTarget
    // and onFrameEnd call as well. Nothing happens while the engine is not
    // started. The three-argument form uses the built-in font at 16 pixels.
    void drawText(const string& str, const TColor& c, const TVec2& pos);
    void drawText(const string& str, const TColor& c, const TVec2& pos, const string& sFontFile, int px);
    void flushText();

    // Makes the render-target texture tex (VoTexture(const TSize&)) the
    // framebuffer: remembers the current framebuffer, viewport and clear
    // colour, binds the target, sets the viewport to its size and clears it
    // to bk (colour and depth). False (nothing changed) when tex is not a
    // valid render target, or its GL context generation has ended (it then
    // warns once and binds nothing). Targets nest; every true result needs its
    // endTarget(), which puts back what was remembered (a framebuffer deleted
    // meanwhile is replaced by the one bound before the first target, or 0).
    bool beginTarget(const CRenderAdp::CTexAdp* pTex, const TColor& bk);
    void endTarget();
    size_t targetDepth() const { return m_targets.size(); }

protected:
    struct TSavedTarget {
        int fbo = 0;
        int viewport[4] = {0, 0, 0, 0};
        float clearColor[4] = {0, 0, 0, 0};
        TRect viewRect;
    };

    VoRenderEng();
    void dropDeviceState();
    void restoreTarget(const TSavedTarget& s);
    void dropTargets();
    // The program current, depth test and blending on, texture unit 0 active.
    void applyBaseState();
    static VoRenderEng* m_pInstance;
    Sp<CRenderAdp> m_pCurRenderAdp;
    std::unique_ptr<CTextRenderer> m_pText; // made on the first text, dropped on release
    std::vector<TSavedTarget> m_targets;
    TRect m_viewRect;
    std::atomic<bool> m_isAutoRestore{false};
};

} // namespace Vo3d
