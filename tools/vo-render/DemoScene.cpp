/*
 * Assembles the demo scene. The constructor sets only fog, camera and lights; build() then adds
 * the objects, the two loaded samples, the screen with its sub-scene, the inset and the heads-up
 * line. A sample that fails to load makes the result false without stopping the rest. The members
 * that build() fills are what setTurn() later poses, so a caller runs build() once and then
 * setTurn() for each angle.
 */
#include "DemoScene.h"

#include "DemoHud.h"

#include <core/VoRenderEng.h>

#include <glm/gtc/quaternion.hpp>

using namespace ctl;
using namespace Vo3d;

namespace vorender {

namespace {

const char* K_sSampleModel = "samples/scene.obj";
const char* K_sSampleGltf = "samples/gltf/scene.glb";
const TColor K_bkFog(0.55f, 0.62f, 0.72f, 1.0f);

// A two-colour checker image for the textured plane.
Sp<VoTexture> makeChecker()
{
    VoImg img(TSize(64, 64));
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            // Cells are 8 pixels wide: (0, 0) sums to 0 and is dark, (8, 0) to 1 and is light, (8,
            // 8) to 2 and is dark again.
            bool isDark = ((x / 8) + (y / 8)) % 2 == 0;
            img.setPx(TPos((float)x, (float)y),
                      isDark ? VoImg::TPixel(40, 60, 150, 255) : VoImg::TPixel(235, 235, 225, 255));
        }
    return makeSp<VoTexture>(img);
}

Sp<VoObject> makeObj(const VoMeshData& mesh, const TColor& color, const TVec3& pos)
{
    auto pModel = makeSp<VoModel>(mesh);
    pModel->setMaterial(makeSp<VoMaterial>(color));
    auto pObj = makeSp<VoObject>(pModel);
    pObj->setPos(pos);
    return pObj;
}

// A sub-scene drawn last into the top-right corner with a camera of its own.
// It clears the depth buffer first so the main scene cannot hide it.
class InsetScene : public VoScene {
public:
    explicit InsetScene(const TSize& viewSize)
    {
        TSize insetSize(viewSize.w * 0.3f, viewSize.h * 0.3f);
        onWindowSize(insetSize);
        // The rectangle keeps 8 pixels from the right and top edges, with y counted from the
        // bottom: an 800 x 600 view gives a 240 x 180 inset at (552, 412).
        m_cfg.m_viewRect = TRect(TPos(viewSize.w - insetSize.w - 8, viewSize.h - insetSize.h - 8), insetSize);
        getCamera()->setPos(TVec3(0.0f, 0.0f, 4.2f));
        getCamera()->updateViewMat();
        getLights()[0]->setLightColor(TColor(1.0f, 0.95f, 0.8f, 1.0f));
        getLights()[0]->getPara().m_mat.m_amb = TColor(0.2f, 0.2f, 0.2f, 1.0f);
    }
    void onDraw() override
    {
        // The clear has to come before the base class draws, or it would wipe the inset's own
        // depth values.
        if (hasInit())
            VoRenderEng::getInstance()->clearDepthBuf();
        VoScene::onDraw();
    }

protected:
    void onInit() override
    {
        VoMeshData sphere;
        sphere.createSphere(1.0f, 16, 24);
        auto pObj = makeObj(sphere, TColor(0.2f, 0.8f, 0.3f, 1.0f), TVec3(0.0f));
        pObj->setQuat(glm::angleAxis(glm::radians(-70.0f), TVec3(1.0f, 0.0f, 0.0f)));
        addObj(pObj);

        // A backdrop that fills the inset, so its viewport shows as a panel.
        VoMeshData backdrop;
        backdrop.createPlaneXZ(TRect(TPos(-6, -6), TSize(12, 12)), TRect(TPos(0, 0), TSize(1, 1)));
        auto pBack = makeObj(backdrop, TColor(0.12f, 0.14f, 0.2f, 1.0f), TVec3(0.0f, 0.0f, -2.0f));
        // A quarter turn about x brings the plane's +y normal to +z, towards the inset's camera at
        // z = 4.2.
        pBack->setQuat(glm::angleAxis(glm::radians(90.0f), TVec3(1.0f, 0.0f, 0.0f)));
        addObj(pBack);
    }
};

} // namespace

DemoScene::DemoScene(const std::string& sResDir, const TSize& viewSize) : m_sResDir(sResDir), m_viewSize(viewSize)
{
    m_cfg.m_fogPara.m_start = 9.0f;
    m_cfg.m_fogPara.m_K_linear = 0.06f;
    m_cfg.m_fogPara.m_color = K_bkFog;
    getCamera()->setPos(TVec3(0.0f, 3.0f, 9.0f));
    getCamera()->lookAt(TVec3(0.0f, 0.3f, 0.0f), TVec3(0.0f, 1.0f, 0.0f));

    // Light 0 stays the parallel light aimed at (-1, -1, -1); add a warm spot.
    getLights()[0]->getPara().m_mat.m_amb = TColor(0.25f, 0.25f, 0.27f, 1.0f);
    getLights()[0]->getPara().m_mat.m_dfs = TColor(0.7f, 0.7f, 0.7f, 1.0f);
    auto pSpot = makeSp<VoLight>(1);
    pSpot->setPos(TVec3(1.5f, 4.5f, 2.5f));
    pSpot->pointAt(TVec3(1.5f, -1.0f, 0.5f));
    pSpot->setLightColor(TColor(1.0f, 0.55f, 0.15f, 1.0f));
    // The spot has no ambient part, so it adds nothing outside its cone and light 0 alone sets the
    // ambient level.
    pSpot->getPara().m_mat.m_amb = TColor(0.0f, 0.0f, 0.0f, 1.0f);
    pSpot->setSpotPara(0.01f, 18.0f, 30.0f);
    addLight(pSpot);
}

bool DemoScene::build()
{
    VoMeshData grid;
    grid.createGridXZ(TRect(TPos(-12, -12), TSize(24, 24)), 24, 24, TRect(TPos(0, 0), TSize(1, 1)));
    addObj(makeObj(grid, TColor(0.75f, 0.75f, 0.7f, 1.0f), TVec3(0.0f, -1.0f, 0.0f)));

    VoMeshData plane;
    plane.createPlaneXZ(TRect(TPos(-1.5f, -1.5f), TSize(3, 3)), TRect(TPos(0, 0), TSize(2, 2)));
    auto pPlane = makeObj(plane, TColor(1.0f, 1.0f, 1.0f, 1.0f), TVec3(-4.0f, 0.5f, -2.0f));
    // getModel() hands out a pointer to const; the cast is valid because makeObj created the model
    // as non-const.
    auto pPlaneModel = std::const_pointer_cast<VoModel>(pPlane->getModel());
    pPlaneModel->setTexture(makeChecker());
    pPlane->setQuat(glm::angleAxis(glm::radians(60.0f), TVec3(1.0f, 0.0f, 0.0f)));
    addObj(pPlane);

    // An object without a model serves as the pivot: turning it carries cube and sphere around the
    // y axis through the origin.
    m_pTurn = makeSp<VoObject>();
    VoMeshData cube;
    cube.createCube(TVec3(0.7f), TVec3(0.0f));
    m_pTurn->addChildObj(makeObj(cube, TColor(0.85f, 0.15f, 0.12f, 1.0f), TVec3(-2.6f, -0.3f, 0.8f)));
    VoMeshData sphere;
    sphere.createSphere(0.9f, 18, 28);
    auto pSphere = makeObj(sphere, TColor(0.15f, 0.35f, 0.9f, 1.0f), TVec3(2.8f, -0.1f, 0.6f));
    pSphere->setQuat(glm::angleAxis(glm::radians(-90.0f), TVec3(1.0f, 0.0f, 0.0f)));
    m_pTurn->addChildObj(pSphere);
    addObj(m_pTurn);

    auto pModel = makeSp<VoModel>();
    bool isOK = pModel->loadFile(m_sResDir + K_sSampleModel);
    auto pModelObj = makeSp<VoObject>(pModel);
    pModelObj->setPos(TVec3(0.0f, -1.0f, 0.0f));
    addObj(pModelObj);

    // The glTF sample (a small animated node tree), in the front.
    m_pGltf.reset(new VoGltf());
    // loadFile stands left of && so that the glTF file is tried even when the OBJ file failed.
    isOK = m_pGltf->loadFile(m_sResDir + K_sSampleGltf) && isOK;
    if (Sp<VoObject> pGltf = m_pGltf->getRoot()) {
        pGltf->setPos(TVec3(1.6f, -0.6f, 2.6f));
        pGltf->setScale(TVec3(0.45f));
        addObj(pGltf);
    }

    m_pScreen.reset(new DemoScreen());
    addSubScn(m_pScreen->getScene());
    auto pScreenObj = m_pScreen->makeScreenObj(3.0f);
    pScreenObj->setPos(TVec3(0.6f, 1.45f, -4.5f));
    pScreenObj->setQuat(glm::angleAxis(glm::radians(-10.0f), TVec3(0.0f, 1.0f, 0.0f)));
    addObj(pScreenObj);

    addSubScn(makeSp<InsetScene>(m_viewSize));
    // Has to follow loadFile, since makeHud reads the model's name and triangle count at once.
    // Only the OBJ model is counted, not the whole scene.
    addText(makeHud(*pModel, m_viewSize));
    return isOK;
}

// The angle is absolute, not added to the last one, and the null checks let a call before build()
// pass without effect.
void DemoScene::setTurn(float angle)
{
    if (m_pTurn)
        m_pTurn->setQuat(glm::angleAxis(angle, TVec3(0.0f, 1.0f, 0.0f)));
    if (m_pScreen)
        m_pScreen->setTurn(angle);
    // One full turn spans the whole of animation 0: an angle of 3.14159 poses it at half its
    // duration.
    if (m_pGltf)
        m_pGltf->setAnimTime(0, m_pGltf->getAnimDuration(0) * angle / 6.2831853f);
}

} // namespace vorender
