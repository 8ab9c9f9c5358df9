// Building the objects of a glTF read.
#include "VoGltfBuild.h"

#include "VoGltfBounds.h"
#include "VoGltfMaterial.h"

#include <core/VoRenderEng.h>


namespace Vo3d {
namespace gltf {

namespace {

class CBuilder {
public:
    explicit CBuilder(const TGltfRead& r)
        : m_r(r), m_texs(r.m_texs.size()), m_mats(r.m_mats.size()), m_models(r.m_meshes.size())
    {
    }
    Sp<VoObject> node(size_t i);

private:
    Sp<const VoTexture> texture(size_t t);
    Sp<const VoMaterial> material(size_t m);
    Sp<const VoModel> model(size_t m);

    const TGltfRead& m_r;
    std::vector<Sp<const VoTexture>> m_texs;
    std::vector<Sp<const VoMaterial>> m_mats;
    std::vector<Sp<const VoModel>> m_models;
    Sp<const VoMaterial> m_pDfltMat;
    Sp<const VoTexture> m_pWhite;
};

// A texture for every model, the white one where there is none, so that
// no model draws with the texture an earlier one bound.
Sp<const VoTexture> CBuilder::texture(size_t t)
{
    if (t != K_none && m_texs[t])
        return m_texs[t];
    const TTexRead* pTex = t != K_none ? &m_r.m_texs[t] : nullptr;
    const VoImg* pImg = pTex && pTex->m_image != K_none ? m_r.m_imgs[pTex->m_image].m_pImg.get() : nullptr;
    Sp<CRenderAdp> pAdp = VoRenderEng::getInstance()->getCurRenderAdp();
    if (!pImg || !pAdp) {
        if (!m_pWhite)
            m_pWhite = makeSp<VoTexture>();
        return m_pWhite;
    }
    Sp<CRenderAdp::CTexAdp> pTexAdp = pAdp->createTextureAdp(*pImg);
    if (pTexAdp)
        pTexAdp->setWrap(pTex->m_wrapS, pTex->m_wrapT);
    Sp<VoTexture> p = makeSp<VoTexture>();
    p->m_pRenderAdp = pTexAdp;
    p->m_isValid = p->isValid();
    m_texs[t] = p;
    return p;
}

Sp<const VoMaterial> CBuilder::material(size_t m)
{
    if (m == K_none) {
        if (!m_pDfltMat) {
            Sp<VoMaterial> p = makeSp<VoMaterial>();
            static_cast<TMaterial&>(*p) = engineMaterial(defaultMaterialDef());
            m_pDfltMat = p;
        }
        return m_pDfltMat;
    }
    if (!m_mats[m]) {
        Sp<VoMaterial> p = makeSp<VoMaterial>();
        static_cast<TMaterial&>(*p) = m_r.m_mats[m].m_mat;
        p->m_sName = m_r.m_mats[m].m_sName;
        m_mats[m] = p;
    }
    return m_mats[m];
}

Sp<const VoModel> CBuilder::model(size_t m)
{
    if (m_models[m])
        return m_models[m];
    const TMeshRead& mesh = m_r.m_meshes[m];
    Sp<VoModel> p = makeSp<VoModel>();
    p->setName(mesh.m_sName);
    for (const TPrimRead& prim : mesh.m_prims) {
        const size_t tex = prim.m_material != K_none ? m_r.m_mats[prim.m_material].m_texture : K_none;
        p->addChildModel(makeSp<VoModel>(makeSp<VoMesh>(prim.m_mesh), texture(tex), material(prim.m_material)));
    }
    m_models[m] = p;
    return p;
}

Sp<VoObject> CBuilder::node(size_t i)
{
    const TNodeRead& n = m_r.m_nodes[i];
    Sp<VoObject> p = makeSp<VoObject>();
    p->setName(n.m_sName);
    p->setPos(n.m_pos);
    p->setQuat(n.m_quat);
    p->setScale(n.m_scale);
    if (n.m_mesh != K_none)
        p->setModel(model(n.m_mesh));
    for (size_t c : n.m_children)
        p->addChildObj(node(c));
    return p;
}

Sp<VoLight> makeLight(const TLightDef& def, int id, const TMat4& world)
{
    Sp<VoLight> p = makeSp<VoLight>(id);
    p->setName(def.m_sName);
    p->setPos(TVec3(world[3]));
    // The light shines down the node's -z axis, as the engine's lights do.
    const TVec3 dir = TMat3(world) * TVec3(0.0f, 0.0f, -1.0f);
    p->pointAt(p->getPos() + dir);
    TLight& para = p->getPara();
    const TColor c(def.m_color * std::min(def.m_intensity, 1.0f), 1.0f);
    para.m_mat.setColor(c, 1.0f, 0.1f);
    const float Kd2 = def.m_range > 0.0f ? 4.0f / (def.m_range * def.m_range) : 0.0f;
    if (def.m_type == TE_light::Directional) {
        para.m_isPara = true;
    } else if (def.m_type == TE_light::Point) {
        para.m_isPara = false;
        para.m_Kd2 = Kd2;
    } else {
        p->setSpotPara(Kd2, glm::degrees(def.m_innerCone), glm::degrees(def.m_outerCone));
    }
    return p;
}

void addLights(const TGltfRead& r, size_t i, const TMat4& parent, SpAry<VoLight>& out)
{
    const TNodeRead& n = r.m_nodes[i];
    const TMat4 world = parent * nodeMatrix(n);
    if (n.m_light != K_none)
        out.add(makeLight(r.m_lights[n.m_light], (int)out.size(), world));
    for (size_t c : n.m_children)
        addLights(r, c, world, out);
}

} // namespace

Sp<VoObject> buildObjects(const TGltfRead& r)
{
    Sp<VoObject> pRoot = makeSp<VoObject>();
    pRoot->setName(r.m_sName);
    CBuilder b(r);
    for (size_t i : r.m_roots)
        pRoot->addChildObj(b.node(i));
    return pRoot;
}

SpAry<VoLight> buildLights(const TGltfRead& r)
{
    SpAry<VoLight> out;
    for (size_t i : r.m_roots)
        addLights(r, i, TMat4(1.0f), out);
    return out;
}

} // namespace gltf
} // namespace Vo3d
