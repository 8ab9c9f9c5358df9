/*
 * Shows one model file, OBJ or glTF, fitted into the view. The constructor already finds the
 * file's bounds and places the camera by them, before load() builds the objects and shifts the
 * model's centre to the origin, where the camera looks. Rotation goes to the parent object
 * m_pTurn. An animation picked by startAnim() runs by the clock in onUpdate() until setTurn()
 * first poses it by angle.
 */
#include "ModelScene.h"

#include <core/VoRenderAdpStd.h>

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

using namespace ctl;
using namespace Vo3d;

namespace vorender {

float ModelBounds::radius() const
{
    // Half the diagonal, so a sphere around the centre holds the whole box at any turn. A box with
    // no extent gives 1, which keeps the camera distance above zero.
    float r = glm::length(vMax - vMin) * 0.5f;
    return r > 1e-6f ? r : 1.0f;
}

ModelBounds scanObjBounds(const std::string& sFile)
{
    ModelBounds b;
    bool isReadOK = false;
    string sText = sFromFile(sFile, isReadOK);
    size_t pos = 0;
    while (pos < sText.size()) {
        size_t end = sText.find('\n', pos);
        if (end == string::npos)
            end = sText.size();
        // The blank required after v keeps vn and vt lines out.
        if (end - pos > 2 && sText[pos] == 'v' && (sText[pos + 1] == ' ' || sText[pos + 1] == '\t')) {
            TVec3 v(0.0f);
            if (s2vec(sText.substr(pos + 2, end - pos - 2), v) && std::isfinite(v.x) && std::isfinite(v.y) &&
                std::isfinite(v.z)) {
                // The first point sets both corners, so their initial values do not enter the
                // result.
                b.vMin = b.hasPoint ? glm::min(b.vMin, v) : v;
                b.vMax = b.hasPoint ? glm::max(b.vMax, v) : v;
                b.hasPoint = true;
            }
        }
        pos = end + 1;
    }
    return b;
}

namespace {

size_t trianglesOf(const VoModel& m)
{
    size_t n = 0;
    if (m.getMesh())
        if (auto p = dynamic_cast<const CMeshAdpStd*>(m.getMesh()->m_renderAdp.get()))
            n += p->getTrianNum();
    for (const Sp<const VoModel>& pChild : m.getChildModels().all())
        n += pChild ? trianglesOf(*pChild) : 0;
    return n;
}

// Triangles drawn for an object tree (a model shown by several objects counts each time).
size_t trianglesOf(const VoObject& o)
{
    size_t n = o.getModel() ? trianglesOf(*o.getModel()) : 0;
    for (const Sp<VoObject>& pChild : o.getChildObjs().all())
        n += pChild ? trianglesOf(*pChild) : 0;
    return n;
}

bool isGltfFile(const std::string& sFile)
{
    const std::string sExt = s2lower(sFileExt(sFile));
    return sExt == "gltf" || sExt == "glb";
}

} // namespace

ModelScene::ModelScene(const std::string& sModel, const TSize& viewSize, VoModel::TObjMode mode)
    : m_sModel(sModel), m_mode(mode), m_isGltf(isGltfFile(sModel))
{
    if (m_isGltf) {
        m_isGltfRead = m_gltf.read(sModel);
        m_bounds.hasPoint = m_gltf.getBounds(m_bounds.vMin, m_bounds.vMax);
    } else {
        m_bounds = scanObjBounds(sModel);
    }
    placeCamera(viewSize);
    addNeutralLights();
}

void ModelScene::placeCamera(const TSize& viewSize)
{
    const float r = m_bounds.radius();
    // The horizontal field of view is fixed; the vertical one follows the aspect.
    const float halfH = deg2rad(m_cfg.m_camCfg.m_FOV) * 0.5f;
    const float aspect = viewSize.w > 0 ? viewSize.h / viewSize.w : 1.0f;
    const float halfV = std::atan(std::tan(halfH) * aspect);
    // A sphere of radius r just touches a cone of half angle a from distance r / sin(a); the
    // narrower angle decides, and 5 % is margin. r = 1 and 30 degrees give 2.1, with near 0.6 and
    // far 4.1.
    const float dist = r / std::sin(std::min(halfH, halfV)) * 1.05f;
    // For wide angles dist - 1.5 r can fall to zero or below; the second term keeps the near plane
    // positive.
    m_cfg.m_camCfg.m_zNear = std::max(dist - r * 1.5f, dist * 0.01f);
    m_cfg.m_camCfg.m_zFar = dist + r * 2.0f;

    const TVec3 dir = glm::normalize(TVec3(0.45f, 0.35f, 1.0f));
    getCamera()->setPos(dir * dist);
    getCamera()->lookAt(TVec3(0.0f), TVec3(0.0f, 1.0f, 0.0f));
}

void ModelScene::addNeutralLights()
{
    // Key light from the upper left front, dim fill from the other side.
    TLight& key = getLights()[0]->getPara();
    key.m_mat.m_amb = TColor(0.25f, 0.25f, 0.25f, 1.0f);
    key.m_mat.m_dfs = TColor(0.85f, 0.85f, 0.85f, 1.0f);
    key.m_mat.m_spc = TColor(0.4f, 0.4f, 0.4f, 1.0f);
    getLights()[0]->pointAt(TVec3(0.6f, -0.8f, -0.5f));

    auto pFill = makeSp<VoLight>(1);
    pFill->getPara().m_mat.m_amb = TColor(0.0f, 0.0f, 0.0f, 1.0f);
    pFill->getPara().m_mat.m_dfs = TColor(0.3f, 0.3f, 0.32f, 1.0f);
    pFill->getPara().m_mat.m_spc = TColor(0.0f, 0.0f, 0.0f, 1.0f);
    pFill->pointAt(TVec3(-0.7f, -0.2f, -0.6f));
    addLight(pFill);
}

bool ModelScene::load()
{
    bool isOK = false;
    if (m_isGltf) {
        isOK = m_isGltfRead && m_gltf.build();
        // Without a root an empty object takes its place, so the lines below and triangleCount()
        // have one to work with.
        m_pModel = m_gltf.getRoot() ? m_gltf.getRoot() : makeSp<VoObject>();
    } else {
        auto pModel = makeSp<VoModel>();
        isOK = pModel->loadFile(m_sModel, m_mode);
        m_pModel = makeSp<VoObject>(pModel);
    }
    // The shift sits on the child and the turn on its parent, so the model spins around its own
    // centre.
    m_pModel->setPos(-m_bounds.center());
    m_pTurn = makeSp<VoObject>();
    m_pTurn->addChildObj(m_pModel);
    addObj(m_pTurn);
    return isOK;
}

size_t ModelScene::triangleCount() const { return m_pModel ? trianglesOf(*m_pModel) : 0; }

void ModelScene::setTurn(float angle)
{
    if (m_pTurn)
        m_pTurn->setQuat(glm::angleAxis(angle, TVec3(0.0f, 1.0f, 0.0f)));
    if (m_anim != SIZE_MAX) {
        // From here on onUpdate() leaves the animation alone; otherwise the clock would move the
        // pose set below.
        m_isAnimByTurn = true;
        m_gltf.setAnimTime(m_anim, m_gltf.getAnimDuration(m_anim) * angle / 6.2831853f);
    }
}

bool ModelScene::startAnim(const std::string& sAnim)
{
    // Digits alone mean an index, other text an exact name, and the first match ends the loop. The
    // limit of nine digits keeps the value within 32 bits, so stoul cannot throw.
    const bool isIndex = !sAnim.empty() && sAnim.find_first_not_of("0123456789") == std::string::npos;
    for (size_t i = 0; i < m_gltf.getAnimNum() && m_anim == SIZE_MAX; i++)
        if (isIndex ? sAnim.size() < 10 && (size_t)std::stoul(sAnim) == i : m_gltf.getAnimName(i) == sAnim)
            m_anim = i;
    if (m_anim != SIZE_MAX)
        m_gltf.playAnim(m_anim, true);
    return m_anim != SIZE_MAX;
}

void ModelScene::onUpdate(double deltaT)
{
    VoScene::onUpdate(deltaT);
    if (m_anim != SIZE_MAX && !m_isAnimByTurn && m_gltf.getRoot())
        m_gltf.getRoot()->update((float)deltaT);
}

} // namespace vorender
