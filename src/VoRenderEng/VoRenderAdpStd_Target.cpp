// Render-target textures: a texture with a framebuffer and a depth buffer.
#include "core/VoRenderAdpStd.h"

#include "VoGLState.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

namespace Vo3d {

namespace {

// Largest side the driver accepts for both the texture and the depth buffer.
int maxTargetSide()
{
    // Both start at 0, so if a query writes nothing the limit is 0 and targetSide() turns down
    // every size.
    GLint maxTex = 0, maxRb = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTex);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRb);
    return std::min(maxTex, maxRb);
}

// A side in whole pixels; 0 when not within 1..maxSide.
int targetSide(float f, int maxSide)
{
    // The range is checked before the cast because converting NaN or an out-of-range float to int
    // is undefined. With maxSide 2048, 2048.9 gives 2048, while 2049 and 0.5 give 0.
    if (!std::isfinite(f) || f < 1.0f || f >= (float)maxSide + 1.0f)
        return 0;
    return (int)f;
}

} // namespace

CTargetTexAdpStd::CTargetTexAdpStd(const TSize& size, uint32_t gen) : CTexAdpStd(gen)
{
    m_wrapS = m_wrapT = GL_CLAMP_TO_EDGE;
    m_sName = "render target";
    if (!isLive()) {
        warnDead("CTargetTexAdpStd() [" + v2s(size.w) + "x" + v2s(size.h) + "]");
        return;
    }
    const int maxSide = maxTargetSide();
    m_w = targetSide(size.w, maxSide);
    m_h = targetSide(size.h, maxSide);
    if (m_w == 0 || m_h == 0) {
        logErr("CTargetTexAdpStd: render target size [" + v2s(size.w) + "x" + v2s(size.h) + "] not within 1.." +
               v2s(maxSide));
        // One bad side clears both. The return also skips markRestorable(), so a refused size is
        // not tried again in a later generation.
        m_w = m_h = 0;
        return;
    }
    // The size is taken from the truncated sides, so a request for 100.7 reports 100, the same as
    // the GL storage.
    m_size = TSize((float)m_w, (float)m_h);
    m_isValid = makeGL();
    // Marked even when makeGL() failed: remakeGL() needs only m_w and m_h to try again. The drawn
    // pixels are not kept.
    markRestorable();
}

// dropGL() has to run here, while this class's part still exists; in the base destructor a virtual
// call no longer reaches an override made here.
CTargetTexAdpStd::~CTargetTexAdpStd() { dropGL(); }

// Puts the previous framebuffer and renderbuffer back on success and on failure, but leaves the
// new texture bound.
bool CTargetTexAdpStd::makeGL()
{
    VoGLState& st = VoGLState::get();
    const unsigned prevFb = st.framebuffer();
    GLint prevRb = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &prevRb);

    m_texId = genTexId();
    st.bindTexture2D(m_texId);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_w, m_h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The GL default minifying filter expects mipmaps; with level 0 alone the texture would be
    // incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    glGenRenderbuffers(1, &m_depthRb);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depthRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, m_w, m_h);

    glGenFramebuffers(1, &m_fbo);
    st.bindFramebuffer(m_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texId, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthRb);
    // The check applies to the bound framebuffer, so it must come before the previous one is bound
    // again.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);

    st.bindFramebuffer(prevFb);
    glBindRenderbuffer(GL_RENDERBUFFER, (GLuint)prevRb);
    if (status == GL_FRAMEBUFFER_COMPLETE)
        return true;
    logErr("CTargetTexAdpStd: framebuffer incomplete [0x" + v2hex(status) + "] for [" + v2s(m_w) + "x" + v2s(m_h) +
           "]");
    // Removes the partly built set and zeroes the names, so a later release finds nothing to
    // delete.
    releaseGL();
    return false;
}

void CTargetTexAdpStd::releaseGL()
{
    if (m_fbo != 0)
        VoGLState::get().deleteFramebuffer(m_fbo);
    if (m_depthRb != 0)
        glDeleteRenderbuffers(1, &m_depthRb);
    m_fbo = m_depthRb = 0;
    CTexAdpStd::releaseGL();
}

} // namespace Vo3d
