/*
 * Keeps a small scene that draws into a texture, and builds the object that shows this texture.
 * The constructor connects scene, texture, camera and objects once. makeScreenObj() only refers to
 * the texture, so each screen it makes shows the same picture, and setTurn() changes that picture
 * by turning m_pSubject, the parent of cube and cone.
 */
#include "DemoScreen.h"

#include <glm/gtc/quaternion.hpp>

using namespace ctl;
using namespace Vo3d;

namespace vorender {

namespace {

const TSize K_texSize(256.0f, 160.0f);

TQuat rot(float deg, const TVec3& axis) { return glm::angleAxis(glm::radians(deg), axis); }

Sp<VoObject> solid(const VoMeshData& mesh, const TColor& c, const TVec3& pos)
{
    auto pModel = makeSp<VoModel>(mesh);
    pModel->setMaterial(makeSp<VoMaterial>(c));
    auto pObj = makeSp<VoObject>(pModel);
    pObj->setPos(pos);
    return pObj;
}

} // namespace

DemoScreen::DemoScreen() : m_pScene(makeSp<VoScene>()), m_pTex(makeSp<VoTexture>(K_texSize))
{
    m_pScene->m_cfg.m_targetBkColor = TColor(0.08f, 0.1f, 0.14f, 1.0f);
    m_pScene->setTargetTexture(m_pTex);
    m_pScene->getCamera()->setPos(TVec3(0.0f, 1.2f, 4.0f));
    m_pScene->getCamera()->lookAt(TVec3(0.0f, 0.0f, 0.0f), TVec3(0.0f, 1.0f, 0.0f));
    m_pScene->getLights()[0]->getPara().m_mat.m_amb = TColor(0.3f, 0.3f, 0.3f, 1.0f);

    VoMeshData floor;
    floor.createGridXZ(TRect(TPos(-4, -4), TSize(8, 8)), 8, 8, TRect(TPos(0, 0), TSize(1, 1)));
    m_pScene->addObj(solid(floor, TColor(0.3f, 0.45f, 0.35f, 1.0f), TVec3(0.0f, -0.8f, 0.0f)));

    m_pSubject = makeSp<VoObject>();
    VoMeshData cube;
    cube.createCube(TVec3(0.45f), TVec3(0.0f));
    m_pSubject->addChildObj(solid(cube, TColor(0.95f, 0.75f, 0.1f, 1.0f), TVec3(-0.8f, -0.35f, 0.0f)));
    VoMeshData cone;
    cone.createCone(0.5f, 1.1f);
    auto pCone = solid(cone, TColor(0.8f, 0.2f, 0.6f, 1.0f), TVec3(0.8f, -0.25f, 0.0f));
    // Brings the cone's local +z up to +y.
    pCone->setQuat(rot(-90.0f, TVec3(1.0f, 0.0f, 0.0f)));
    m_pSubject->addChildObj(pCone);
    m_pScene->addObj(m_pSubject);

    // In the texture's pixels, like any text of a scene that draws into one.
    m_pScene->addText(makeSp<VoText>("CAM 1", TVec2(10.0f, K_texSize.h - 30.0f), TColor(1.0f, 0.25f, 0.2f, 1.0f), 24,
                                     nullptr));
}

Sp<VoObject> DemoScreen::makeScreenObj(float w) const
{
    // Keeps the texture's proportions: w = 3 gives h = 3 * 160 / 256 = 1.875.
    const float h = w * K_texSize.h / K_texSize.w;
    auto pScreen = makeSp<VoObject>();

    VoMeshData panel;
    panel.createPlaneXZ(TRect(TPos(-w / 2, -h / 2), TSize(w, h)), TRect(TPos(0, 0), TSize(1, 1)));
    auto pPanelModel = makeSp<VoModel>(panel);
    auto pGlow = makeSp<VoMaterial>(TColor(0.35f, 0.35f, 0.35f, 1.0f));
    pGlow->m_ems = TColor(0.75f, 0.75f, 0.75f, 1.0f); // a screen gives light of its own
    pPanelModel->setMaterial(pGlow);
    pPanelModel->setTexture(m_pTex);
    auto pPanel = makeSp<VoObject>(pPanelModel);
    pPanel->setQuat(rot(90.0f, TVec3(1.0f, 0.0f, 0.0f))); // +y normal to +z
    // The frame's front face lies at z = 0.02, so the panel at 0.03 stays in front of it; on the
    // same plane the two would flicker.
    pPanel->setPos(TVec3(0.0f, 0.0f, 0.03f));
    pScreen->addChildObj(pPanel);

    VoMeshData frame;
    // createCube takes half sizes, so the frame stands out 0.1 beyond each edge of the panel.
    frame.createCube(TVec3(w / 2 + 0.1f, h / 2 + 0.1f, 0.02f), TVec3(0.0f));
    pScreen->addChildObj(solid(frame, TColor(0.12f, 0.12f, 0.13f, 1.0f), TVec3(0.0f)));
    VoMeshData post;
    post.createCube(TVec3(0.06f, 1.0f, 0.06f), TVec3(0.0f));
    // The post is 2 high with its top at the panel's lower edge. Its front at z = -0.05 + 0.06 =
    // 0.01 stays behind the frame's front.
    pScreen->addChildObj(solid(post, TColor(0.2f, 0.2f, 0.22f, 1.0f), TVec3(0.0f, -h / 2 - 1.0f, -0.05f)));
    return pScreen;
}

void DemoScreen::setTurn(float angle)
{
    if (m_pSubject)
        m_pSubject->setQuat(glm::angleAxis(angle, TVec3(0.0f, 1.0f, 0.0f)));
}

} // namespace vorender
