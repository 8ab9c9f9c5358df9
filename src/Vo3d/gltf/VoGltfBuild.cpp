// Building the objects of a glTF read.
#include "VoGltfBuild.h"

#include "VoGltfAnimPlayer.h"
#include "VoGltfBounds.h"
#include "VoGltfMaterial.h"

#include <core/VoRenderEng.h>


namespace Vo3d {
namespace gltf {

namespace {

// Turns a glTF read into a tree of engine objects and a list of lights. buildObjects() creates the
// player first, then has CBuilder walk the nodes from the roots, making each texture, material and
// model on first use and keeping it for later nodes. A node whose mesh is morphed or skinned gets
// its own model, whose parts are handed to the player; other nodes share one model per mesh. Only
// after every node is registered is the player refreshed. Lights come from a separate walk that
// carries world matrices down the tree.
class CBuilder {
public:
    CBuilder(TGltfRead& r, CAnimPlayer& player)
        : m_r(r), m_player(player), m_texs(r.m_texs.size()), m_mats(r.m_mats.size()), m_models(r.m_meshes.size()),
          m_deformSrcs(r.m_meshes.size()), m_isMorphed(r.m_meshes.size(), false), m_isSkinned(r.m_meshes.size(), false)
    {
        // Known before any deformation moves to a shared source.
        for (size_t m = 0; m < r.m_meshes.size(); m++)
            for (const TPrimRead& prim : r.m_meshes[m].m_prims) {
                m_isMorphed[m] = m_isMorphed[m] || prim.m_deform.isMorphed();
                m_isSkinned[m] = m_isSkinned[m] || prim.m_deform.isSkinned();
            }
    }
    Sp<VoObject> node(size_t i);

private:
    Sp<const VoTexture> texture(size_t t);
    Sp<const VoMaterial> material(size_t m);
    Sp<const VoTexture> primTexture(const TPrimRead& prim);
    Sp<const VoModel> model(size_t m);
    bool isDeformed(const TNodeRead& n) const;
    Sp<const VoModel> deformedModel(size_t i);
    std::shared_ptr<const TDeformSource> deformSource(size_t m, size_t p);

    TGltfRead& m_r;
    CAnimPlayer& m_player;
    // The three lists below are indexed like the read's textures, materials and meshes; a null
    // entry has not been built yet.
    std::vector<Sp<const VoTexture>> m_texs;
    std::vector<Sp<const VoMaterial>> m_mats;
    std::vector<Sp<const VoModel>> m_models;
    // The inner list stays empty until a node first needs the mesh deformed.
    std::vector<std::vector<std::shared_ptr<const TDeformSource>>> m_deformSrcs; // per mesh and primitive
    std::vector<bool> m_isMorphed, m_isSkinned; // per mesh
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
    // Null when there is no texture, when it names no image, or when the image holds no picture;
    // each case ends in the white texture.
    const VoImg* pImg = pTex && pTex->m_image != K_none ? m_r.m_imgs[pTex->m_image].m_pImg.get() : nullptr;
    Sp<CRenderAdp> pAdp = VoRenderEng::getInstance()->getCurRenderAdp();
    // Past this test pTex is not null, because pImg can only come from it. The white texture is
    // not stored in m_texs[t], so that entry stays open for a later call.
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
            // The default is converted from its glTF definition here, while the read's own
            // materials are already in engine form. The cast assigns only the TMaterial part of
            // the object.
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

Sp<const VoTexture> CBuilder::primTexture(const TPrimRead& prim)
{
    return texture(prim.m_material != K_none ? m_r.m_mats[prim.m_material].m_texture : K_none);
}

Sp<const VoModel> CBuilder::model(size_t m)
{
    if (m_models[m])
        return m_models[m];
    const TMeshRead& mesh = m_r.m_meshes[m];
    Sp<VoModel> p = makeSp<VoModel>();
    p->setName(mesh.m_sName);
    // Each primitive becomes a child model, since each has its own material and texture.
    for (const TPrimRead& prim : mesh.m_prims)
        p->addChildModel(makeSp<VoModel>(makeSp<VoMesh>(prim.m_mesh), primTexture(prim), material(prim.m_material)));
    m_models[m] = p;
    return p;
}

// A node whose mesh has morph targets, or whose skin moves its vertices,
// gets a model of its own with device meshes that follow the pose.
bool CBuilder::isDeformed(const TNodeRead& n) const
{
    // Morphing counts without a skin, but skin data in the mesh counts only if the node names a
    // skin; otherwise the node takes the shared model.
    return n.m_mesh != K_none && (m_isMorphed[n.m_mesh] || (n.m_skin != K_none && m_isSkinned[n.m_mesh]));
}

std::shared_ptr<const TDeformSource> CBuilder::deformSource(size_t m, size_t p)
{
    std::vector<std::shared_ptr<const TDeformSource>>& srcs = m_deformSrcs[m];
    if (srcs.empty())
        srcs.resize(m_r.m_meshes[m].m_prims.size());
    if (!srcs[p]) {
        TPrimRead& prim = m_r.m_meshes[m].m_prims[p];
        // The move empties the primitive's deformation, so it can happen only once per primitive.
        // Later nodes showing the same mesh must get the stored source.
        srcs[p] = makeDeformSource(prim.m_mesh, std::move(prim.m_deform));
    }
    return srcs[p];
}

Sp<const VoModel> CBuilder::deformedModel(size_t i)
{
    const TNodeRead& n = m_r.m_nodes[i];
    const TMeshRead& mesh = m_r.m_meshes[n.m_mesh];
    Sp<VoModel> p = makeSp<VoModel>();
    p->setName(mesh.m_sName);
    Sp<CRenderAdp> pAdp = VoRenderEng::getInstance()->getCurRenderAdp();
    std::vector<CAnimPlayer::TPart> parts;
    for (size_t k = 0; k < mesh.m_prims.size(); k++) {
        // The source is shared between nodes, but each CDeformer has its own moved vertices, so
        // two nodes can show one mesh in different poses.
        CAnimPlayer::TPart part{CDeformer(deformSource(n.m_mesh, k)), nullptr};
        if (pAdp)
            part.m_pAdp = pAdp->createDynMeshAdp(part.m_deformer.rest());
        Sp<VoMesh> pMesh = makeSp<VoMesh>();
        pMesh->name = mesh.m_sName;
        // The drawn mesh and the player's part refer to the same device mesh, which is how a new
        // pose reaches the screen. Without a render adapter both stay null.
        pMesh->m_renderAdp = part.m_pAdp;
        p->addChildModel(makeSp<VoModel>(pMesh, primTexture(mesh.m_prims[k]), material(mesh.m_prims[k].m_material)));
        // The part is moved away last, because the lines above still read its rest data and device
        // mesh.
        parts.push_back(std::move(part));
    }
    m_player.addDeformed(i, n.m_skin, std::move(parts));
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
    if (isDeformed(n))
        p->setModel(deformedModel(i));
    else if (n.m_mesh != K_none)
        p->setModel(model(n.m_mesh));
    // Registered under the read's node index, which is also the index that addDeformed() received
    // for this node's parts.
    m_player.setNode(i, p);
    for (size_t c : n.m_children)
        p->addChildObj(node(c));
    return p;
}

Sp<VoLight> makeLight(const TLightDef& def, int id, const TMat4& world)
{
    Sp<VoLight> p = makeSp<VoLight>(id);
    p->setName(def.m_sName);
    // Column 3 of a world matrix is its translation.
    p->setPos(TVec3(world[3]));
    // The light shines down the node's -z axis, as the engine's lights do.
    const TVec3 dir = TMat3(world) * TVec3(0.0f, 0.0f, -1.0f);
    // pointAt() is given a point, not a direction, so the direction is added to the light's
    // position.
    p->pointAt(p->getPos() + dir);
    TLight& para = p->getPara();
    // Intensity only dims the colour: 0.4 scales it to 40 percent, while 5 is capped and leaves it
    // unchanged.
    const TColor c(def.m_color * std::min(def.m_intensity, 1.0f), 1.0f);
    para.m_mat.setColor(c, 1.0f, 0.1f);
    // The factor falls with the square of the range: a range of 10 gives 4 / 100 = 0.04. No range
    // gives 0.
    const float Kd2 = def.m_range > 0.0f ? 4.0f / (def.m_range * def.m_range) : 0.0f;
    if (def.m_type == TE_light::Directional) {
        para.m_isPara = true;
    } else if (def.m_type == TE_light::Point) {
        para.m_isPara = false;
        para.m_Kd2 = Kd2;
    } else {
        // The cones are stored in radians and passed on in degrees, so the default outer cone of
        // pi / 4 becomes 45.
        p->setSpotPara(Kd2, glm::degrees(def.m_innerCone), glm::degrees(def.m_outerCone));
    }
    return p;
}

void addLights(const TGltfRead& r, size_t i, const TMat4& parent, SpAry<VoLight>& out)
{
    const TNodeRead& n = r.m_nodes[i];
    const TMat4 world = parent * nodeMatrix(n);
    // The id is the number of lights made so far, so ids run from 0 in the order of the walk, a
    // parent before its children.
    if (n.m_light != K_none)
        out.add(makeLight(r.m_lights[n.m_light], (int)out.size(), world));
    for (size_t c : n.m_children)
        addLights(r, c, world, out);
}

} // namespace

// r is used up in part: deformations are moved out of its primitives, so one read serves one
// build.
Sp<VoObject> buildObjects(TGltfRead& r, Sp<CAnimPlayer>& pPlayer)
{
    pPlayer = makeSp<CAnimPlayer>(r);
    Sp<VoObject> pRoot = makeSp<CGltfRootObj>(pPlayer);
    pRoot->setName(r.m_sName);
    CBuilder b(r, *pPlayer);
    for (size_t i : r.m_roots)
        pRoot->addChildObj(b.node(i));
    pPlayer->refresh(); // skins at rest may differ from the meshes as stored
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
