// Render targets of the render engine: switching the framebuffer to a
// target texture and back.
#include "core/VoRenderAdpStd.h"
#include "core/VoRenderEng.h"

#include "VoGLState.h"

#include <GLES2/gl2.h>

namespace Vo3d {

bool VoRenderEng::beginTarget(const CRenderAdp::CTexAdp* pTex, const TColor& bk)
{
    const CTargetTexAdpStd* pTarget = dynamic_cast<const CTargetTexAdpStd*>(pTex);
    if (!m_pCurRenderAdp || !pTarget || !pTarget->isValid())
        return false;
    if (!pTarget->restoreIfLost()) { // its names may denote another context's objects
        pTarget->warnDead("VoRenderEng::beginTarget() [render target]");
        return false;
    }
    if (!pTarget->isValid())
        return false; // restored, but the driver refused it this time
    flushText();
    VoGLState& st = VoGLState::get();
    TSavedTarget saved;
    saved.fbo = (int)st.framebuffer();
    st.getViewport(saved.viewport);
    st.getClearColor(saved.clearColor);
    saved.viewRect = m_viewRect;
    m_targets.push_back(saved);

    st.bindFramebuffer(pTarget->getFramebuffer());
    m_viewRect = TRect(TPos(0.0f, 0.0f), pTarget->getSize());
    st.viewport(0, 0, pTarget->width(), pTarget->height());
    st.clearColor(bk.r, bk.g, bk.b, bk.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

void VoRenderEng::endTarget()
{
    if (m_targets.empty())
        return;
    flushText();
    const TSavedTarget s = m_targets.back();
    m_targets.pop_back();
    restoreTarget(s);
}

// Puts back what beginTarget remembered. A framebuffer deleted since (a
// target destroyed while a nested one drew) is not bound again: binding a
// deleted name would make an empty framebuffer that nothing can draw into.
// The one bound before the first target is used instead, or 0.
void VoRenderEng::restoreTarget(const TSavedTarget& s)
{
    const auto isBindable = [](int fbo) { return fbo == 0 || glIsFramebuffer((GLuint)fbo) == GL_TRUE; };
    int fbo = s.fbo;
    if (!isBindable(fbo))
        fbo = !m_targets.empty() && isBindable(m_targets.front().fbo) ? m_targets.front().fbo : 0;
    VoGLState& st = VoGLState::get();
    st.bindFramebuffer((unsigned)fbo);
    st.viewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    st.clearColor(s.clearColor[0], s.clearColor[1], s.clearColor[2], s.clearColor[3]);
    m_viewRect = s.viewRect;
}

// Targets left open when the engine stops or restarts: while the context
// still runs the framebuffer bound before the first one comes back, so the
// window is drawn into again; after a loss no GL call is made.
void VoRenderEng::dropTargets()
{
    if (!m_targets.empty() && TGLGenStamp::current() != 0) {
        const TSavedTarget first = m_targets.front();
        m_targets.clear();
        restoreTarget(first);
    }
    m_targets.clear();
}

} // namespace Vo3d
