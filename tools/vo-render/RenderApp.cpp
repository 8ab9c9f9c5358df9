/*
 * Builds the one scene the window shows, the demo or the model file, once the engine is up, and
 * keeps each step's result in flags that the caller reads after the first frame. Both scene types
 * are turned through one stored function, so callers need not know which was built.
 */
#include "RenderApp.h"

#include "DemoScene.h"
#include "ModelScene.h"

using namespace ctl;
using namespace Vo3d;

namespace vorender {

void RenderWindow::onInit()
{
    VoWindow::onInit(); // starts the engine from the resource folder
    m_isEngineUp = VoEng::getInstance()->isEnabled();
    if (!m_isEngineUp || m_scnAry.size() > 0)
        return; // scenes kept across a new surface: the engine restores them
    const TSize viewSize((float)m_opt.width, (float)m_opt.height);
    if (m_opt.sModel.empty()) {
        m_cfg.m_bkColor = TColor(0.55f, 0.62f, 0.72f, 1.0f);
        auto pScn = makeSp<DemoScene>(m_opt.sResDir, viewSize);
        m_isModelOK = pScn->build();
        m_setTurn = [pScn](float a) { pScn->setTurn(a); };
        addScene(pScn);
    } else {
        m_cfg.m_bkColor = TColor(0.16f, 0.17f, 0.19f, 1.0f);
        auto pScn = makeSp<ModelScene>(m_opt.sModel, viewSize,
                                       m_opt.isStrict ? VoModel::TObjMode::Strict : VoModel::TObjMode::Full);
        // Loading comes first, since the triangle count and the animation lookup both work on the
        // loaded model.
        m_isModelOK = pScn->load();
        m_nModelTriangles = pScn->triangleCount();
        if (!m_opt.sAnim.empty())
            m_isAnimOK = pScn->startAnim(m_opt.sAnim);
        m_setTurn = [pScn](float a) { pScn->setTurn(a); };
        addScene(pScn);
    }
}

void RenderWindow::setTurn(float angle)
{
    // Empty until a scene is built, and calling an empty std::function throws.
    if (m_setTurn)
        m_setTurn(angle);
}

void RenderApp::onInit()
{
    VoApp::onInit();
    VoEng::getInstance()->m_cfg.m_isAutoRestore = true;
    m_pWin = makeSp<RenderWindow>(m_opt);
    addWindow(m_pWin);
}

} // namespace vorender
