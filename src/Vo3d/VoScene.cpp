// VoScene: camera, object tree, lights, texts and sub-scenes, updated and
// drawn once per frame by the windows that hold the scene.
#include "VoObjTreeWalk.h"

#include <core/VoGLGen.h>
#include <core/VoRenderEng.h>

namespace Vo3d {

namespace {
const TVec3 K_camDfltPos(0.0f, 0.0f, 0.0f);
const TVec3 K_camLookAt(0.0f, 0.0f, -1.0f);
const TVec3 K_camUpVec(0.0f, 1.0f, 0.0f);
} // namespace

VoScene::VoScene() : m_pCamera(makeSp<VoCamera>()), m_frmCnt(0), m_hasInit(false)
{
    m_lights.add(makeSp<VoLight>(0));
    m_pCamera->setPos(K_camDfltPos);
    m_pCamera->lookAt(K_camLookAt, K_camUpVec);
}

void VoScene::onUpdate(double deltaT)
{
    if (m_pCallBk_onUpdate)
        m_pCallBk_onUpdate((float)deltaT);
}

// The first draw while the engine is enabled runs onInit() instead of
// drawing. The scene clears nothing: the window clears once per frame (a
// scene with a target texture clears that texture).
void VoScene::onDraw()
{
    if (!VoEng::getInstance()->isEnabled())
        return;
    if (!m_hasInit) {
        onInit();
        m_hasInit = true;
        return;
    }
    // Sub-scenes drawing into textures first, so this scene shows this
    // frame's pictures.
    drawSubScenes(true);
    if (!m_pTargetTex) {
        drawContent();
    } else {
        if (!beginTarget())
            return;
        drawContent();
        VoRenderEng::getInstance()->endTarget();
    }
    m_frmCnt++;
}

// A target kept from an ended GL context has warned itself: no error then.
bool VoScene::beginTarget()
{
    const CRenderAdp::CTexAdp* pTex = m_pTargetTex->m_pRenderAdp.get();
    if (VoRenderEng::getInstance()->beginTarget(pTex, m_cfg.m_targetBkColor))
        return true;
    const TGLGenStamp* pStamp = dynamic_cast<const TGLGenStamp*>(pTex);
    if (pStamp && pStamp->getGen() != 0 && !pStamp->isLive())
        m_isTargetErrLogged = true;
    if (!m_isTargetErrLogged) {
        const TSize size = m_pTargetTex->getSize();
        logErr("VoScene::onDraw() target texture is no render target [" + v2s(size.w) + "x" + v2s(size.h) +
               "]: scene not drawn");
    }
    m_isTargetErrLogged = true;
    return false;
}

void VoScene::drawContent()
{
    VoRenderEng* pEng = VoRenderEng::getInstance();
    pEng->setViewPort(m_cfg.m_viewRect);
    if (Sp<CRenderAdp> pAdp = pEng->getCurRenderAdp())
        pAdp->setFog(m_cfg.m_fogPara);
    drawLights();
    renderObjRecur(*m_pCamera, m_rootObj, TMat4(1.0f));
    for (size_t i = 0; i < m_texts.size(); i++)
        if (Sp<VoText> pText = m_texts[i])
            pText->onDraw();
    pEng->flushText();
    drawSubScenes(false);
}

void VoScene::drawSubScenes(bool withTarget)
{
    for (size_t i = 0; i < m_subScns.size(); i++)
        if (Sp<VoScene> pScn = m_subScns[i])
            if (pScn->hasTargetTexture() == withTarget)
                pScn->onDraw();
}

void VoScene::onWindowSize(const TSize& winSize)
{
    logInfo("VoScene::onWindowSize() [" + v2s(winSize.w) + "x" + v2s(winSize.h) + "]");
    if (m_pTargetTex)
        return; // sized by its texture
    m_cfg.m_viewRect = TRect(TPos(0.0f, 0.0f), winSize);
    m_pCamera->setFrustum(winSize, m_cfg.m_camCfg);
}

void VoScene::onInit() {}

void VoScene::addObj(Sp<VoObject> p) { m_rootObj.addChildObj(std::move(p)); }

void VoScene::clearObjs() { m_rootObj.clearChildObjs(); }

void VoScene::addText(Sp<VoText> p) { m_texts.add(std::move(p)); }

void VoScene::addLight(Sp<VoLight> p) { m_lights.add(std::move(p)); }

void VoScene::addSubScn(Sp<VoScene> p) { m_subScns.add(std::move(p)); }

void VoScene::setOnUpdatCallBack(TFuncOnUpdate f) { m_pCallBk_onUpdate = std::move(f); }

void VoScene::setTargetTexture(Sp<VoTexture> p)
{
    m_pTargetTex = std::move(p);
    m_isTargetErrLogged = false;
    if (!m_pTargetTex)
        return;
    const TSize size = m_pTargetTex->getSize();
    m_cfg.m_viewRect = TRect(TPos(0.0f, 0.0f), size);
    m_pCamera->setFrustum(size, m_cfg.m_camCfg);
}

void VoScene::renderObjRecur(const VoCamera& cam, const VoObject& obj, const TMat4& matModelParent) const
{
    drawObjTreeWith(cam.getProjMat(), cam.getViewMat(), obj, matModelParent);
}

// Lights are uploaded in eye space. The slot is the light's own id and the
// count is the list size, whatever the ids are.
void VoScene::drawLights()
{
    Sp<CRenderAdp> pAdp = VoRenderEng::getInstance()->getCurRenderAdp();
    if (!pAdp)
        return;
    const TMat4 V = m_pCamera->getViewMat();
    const int N = (int)m_lights.size();
    for (const Sp<VoLight>& pLight : m_lights.all()) {
        if (!pLight)
            continue;
        TVec3 ecPos = TVec3(V * TVec4(pLight->getPos(), 1.0f));
        TVec3 ecDir = TVec3(V * TVec4(pLight->getDir(), 0.0f));
        pAdp->setLight(pLight->getPara(), ecPos, ecDir, pLight->getLightId(), N);
    }
}

} // namespace Vo3d
