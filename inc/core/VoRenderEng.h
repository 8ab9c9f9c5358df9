// The render engine core: process-wide entry to rendering. It starts and
// stops the OpenGL ES 2.0 back end, holds the current render adapter and
// wraps the frame-level GL calls (clear, viewport, read-back, error code).
// Every call runs on the thread that owns the current GL context.
#pragma once

#include "../VoRenderAdp.h"

namespace Vo3d {

extern VOENG_API const string K_sFileVert; // "VoShaderVert.vsh"
extern VOENG_API const string K_sFileFrag; // "VoShaderFrag.vsh"

class VOENG_API VoRenderEng {
public:
    virtual ~VoRenderEng();
    // The one instance, created on the first call and never destroyed.
    static VoRenderEng* getInstance();

    // Loads the shader pair from sPath_shader (ending in a separator) and
    // installs a new standard adapter. True when both files were read (a
    // program that failed to compile or link still counts, see the log).
    // Called again without releaseEng, it replaces the running adapter and
    // leaves the new program current; meshes of the old adapter then draw
    // nothing. On failure the running adapter, if any, stays in use.
    bool initEng(const string& sPath_shader);
    // Drops the current adapter (its program is deleted once nobody holds it).
    void releaseEng();
    Sp<CRenderAdp> getCurRenderAdp() const { return m_pCurRenderAdp; }

    void clearScreen(const TColor& c);
    void clearDepthBuf();
    void onFrameStart();
    void onFrameEnd();
    int getGLErrCode() const;
    // Bottom-left W x H pixels, RGBA8, bottom row first, into ptr
    // (at least W*H*4 bytes).
    void readFramePixel(int W, int H, void* ptr) const;
    void setViewPort(const TRect& rect);
    // Text hook; draws nothing.
    void drawText(const string& str, const TColor& c, const TVec2& pos);

protected:
    VoRenderEng();
    static VoRenderEng* m_pInstance;
    Sp<CRenderAdp> m_pCurRenderAdp;
};

} // namespace Vo3d
