// The render engine core: process-wide entry to rendering. It starts and
// stops the OpenGL ES 2.0 back end, holds the current render adapter and
// wraps the frame-level GL calls (clear, viewport, read-back, error code).
// Every call runs on the thread that owns the current GL context.
#pragma once

#include "../VoRenderAdp.h"

namespace Vo3d {

extern const string K_sFileVert; // "VoShaderVert.vsh"
extern const string K_sFileFrag; // "VoShaderFrag.vsh"

class VoRenderEng {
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
    Sp<CRenderAdp> getCurRenderAdp() const { return m_pCurRenderAdp; }
    // The current adapter without a copy of the shared pointer, for the
    // per-object draw path; use it at once (a start or release replaces it).
    CRenderAdp* getCurRenderAdpRaw() const { return m_pCurRenderAdp.get(); }

    void clearScreen(const TColor& c);
    void clearDepthBuf();
    void onFrameStart();
    void onFrameEnd();
    int getGLErrCode() const;
    // Bottom-left W x H pixels, RGBA8, bottom row first, into ptr
    // (at least W*H*4 bytes).
    void readFramePixel(int W, int H, void* ptr) const;
    void setViewPort(const TRect& rect);
    // Forgets what the GL state tracker (VoGLState.h) knows and sets the
    // engine's base state again (program, depth test, texture unit 0,
    // blending). Host code that makes GL calls of its own between engine
    // calls must call this (or VoEng::invalidateGLState) before the engine
    // draws again.
    void invalidateGLState();
    // Text hook; draws nothing.
    void drawText(const string& str, const TColor& c, const TVec2& pos);

protected:
    VoRenderEng();
    // The program current, depth test and blending on, texture unit 0 active.
    void applyBaseState();
    static VoRenderEng* m_pInstance;
    Sp<CRenderAdp> m_pCurRenderAdp;
};

} // namespace Vo3d
