// VoCamera: perspective projection and view matrices, and the object tree
// walk that hands each object's matrices to the render adapter.
#include "VoObjTreeWalk.h"
#include "VoRenderEng/text/VoTextFonts.h"

#include <core/VoRenderEng.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace Vo3d {

TMat4 CameraHelper::setFrustum_LRBT(float left, float right, float bottom, float top, float zNear, float zFar)
{
    return glm::frustum(left, right, bottom, top, zNear, zFar);
}

// The orthographic counterpart of setFrustum_LRBT (glm::ortho); the engine
// itself does not use it.
TMat4 CameraHelper::setOrtho_LRBT(float left, float right, float bottom, float top, float zNear, float zFar)
{
    return glm::ortho(left, right, bottom, top, zNear, zFar);
}

VoCamera::VoCamera() : m_matProj(1.0f), m_matView(1.0f) {}

// m_FOV is the full horizontal angle; the vertical extent follows from the
// aspect ratio. A viewport with no area leaves the projection as it was.
void VoCamera::setFrustum(const TSize& viewSize, const TCfg& cfg)
{
    if (viewSize.h == 0 || viewSize.w == 0)
        return;
    double halfFov = (double)ctl::deg2rad(cfg.m_FOV) / 2.0;
    float fx = cfg.m_zNear * std::tan((float)halfFov);
    float fy = fx * viewSize.h / viewSize.w;
    m_matProj = CameraHelper::setFrustum_LRBT(-fx, fx, -fy, fy, cfg.m_zNear, cfg.m_zFar);
}

void VoCamera::lookAt(const TVec3& pos, const TVec3& vUp) { m_matView = glm::lookAt(m_pos, pos, vUp); }

void VoCamera::updateViewMat()
{
    TMat4 T = glm::translate(TMat4(1.0f), -m_pos);
    TMat4 R = glm::mat4_cast(glm::inverse(m_quat));
    m_matView = R * T;
}

void VoCamera::drawObj(const VoObject& rootObj) const { drawObjTree(rootObj, TMat4(1.0f)); }

void VoCamera::drawObjTree(const VoObject& obj, const TMat4& matModelParent) const
{
    drawObjTreeWith(m_matProj, m_matView, obj, matModelParent);
}

// The label's origin is where pos lands in the current viewport, in pixels
// from its bottom-left corner; a point at or behind the eye plane has none.
void VoCamera::drawText(const string& str, const TColor& c, const TVec3& pos)
{
    VoRenderEng* pEng = VoRenderEng::getInstance();
    const TVec4 clip = m_matProj * m_matView * TVec4(pos, 1.0f);
    if (!(clip.w > 0.0f))
        return;
    const TSize vp = pEng->getViewPort().getSize();
    const TVec2 ndc(clip.x / clip.w, clip.y / clip.w);
    const TVec2 px((ndc.x * 0.5f + 0.5f) * vp.w, (ndc.y * 0.5f + 0.5f) * vp.h);
    const VoText::TFont* pFont = dfltFont();
    pEng->drawText(str, c, px, fontFile(pFont), fontPx(0, pFont));
}

void drawObjTreeWith(const TMat4& matProj, const TMat4& matView, const VoObject& obj,
                     const TMat4& matModelParent)
{
    CRenderAdp* pAdp = VoRenderEng::getInstance()->getCurRenderAdpRaw();
    if (!pAdp)
        return;
    TMat4 matModel = matModelParent * obj.calcMat();
    CRenderAdp::TRenderMatrix rm;
    rm.m_matModel = matModel;
    rm.m_matView = matView;
    rm.m_matProj = matProj;
    pAdp->applyMatrix(rm);
    obj.draw();
    const SpAry<VoObject>& children = obj.getChildObjs();
    for (size_t i = 0; i < children.size(); i++)
        if (Sp<VoObject> pChild = children[i])
            drawObjTreeWith(matProj, matView, *pChild, matModel);
}

} // namespace Vo3d
