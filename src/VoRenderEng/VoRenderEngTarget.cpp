// Render targets of the render engine: switching the framebuffer to a
// target texture and back.
#include "core/VoRenderAdpStd.h"
#include "core/VoRenderEng.h"

#include <GLES2/gl2.h>

namespace Vo3d {

bool VoRenderEng::beginTarget(const CRenderAdp::CTexAdp* pTex, const TColor& bk)
{
    const CTargetTexAdpStd* pTarget = dynamic_cast<const CTargetTexAdpStd*>(pTex);
    if (!m_pCurRenderAdp || !pTarget || !pTarget->isValid())
        return false;
    flushText();
    TSavedTarget saved;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &saved.fbo);
    glGetIntegerv(GL_VIEWPORT, saved.viewport);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, saved.clearColor);
    saved.viewRect = m_viewRect;
    m_targets.push_back(saved);

    glBindFramebuffer(GL_FRAMEBUFFER, pTarget->getFramebuffer());
    m_viewRect = TRect(TPos(0.0f, 0.0f), pTarget->getSize());
    glViewport(0, 0, pTarget->width(), pTarget->height());
    glClearColor(bk.r, bk.g, bk.b, bk.a);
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
    glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)s.fbo);
    glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    glClearColor(s.clearColor[0], s.clearColor[1], s.clearColor[2], s.clearColor[3]);
    m_viewRect = s.viewRect;
}

} // namespace Vo3d
