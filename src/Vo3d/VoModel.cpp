// VoModel: a mesh, a material and a texture, plus child models drawn after it.
#include <Vo3d.h>

namespace Vo3d {

VoModel::VoModel()
    : m_pMesh(makeSp<VoMesh>()), m_pMat(makeSp<VoMaterial>()), m_pTex(makeSp<VoTexture>())
{
}

VoModel::VoModel(Sp<const VoMesh> pMsh) : VoModel() { setMesh(std::move(pMsh)); }

VoModel::VoModel(const VoMeshData& mshd) : VoModel(makeSp<VoMesh>(mshd)) {}

// Like the setters, an empty pointer leaves the model without that resource.
VoModel::VoModel(Sp<const VoMesh> pMsh, Sp<const VoTexture> pTex, Sp<const VoMaterial> pMat)
    : m_pMesh(std::move(pMsh)), m_pMat(std::move(pMat)), m_pTex(std::move(pTex))
{
}

// Material and texture stay in force on the device: a model (or child) without
// its own draws with whatever was applied or bound last.
void VoModel::draw() const
{
    if (m_pMat)
        m_pMat->draw();
    if (m_pTex)
        m_pTex->draw();
    if (m_pMesh)
        m_pMesh->draw();
    for (const Sp<const VoModel>& pChild : m_childModels.all())
        if (pChild)
            pChild->draw();
}

Sp<const VoModel> VoModel::createCube(const TVec3& sz, const TVec3& ofst, const TColor& color)
{
    VoMeshData mshd;
    mshd.createCube(sz, ofst);
    Sp<VoModel> pModel = makeSp<VoModel>(mshd);
    pModel->setMaterial(makeSp<VoMaterial>(color));
    return pModel;
}

VoModel::VoModel(const string& sFile) : VoModel() { loadFile(sFile); }

VoModel::VoModel(const string& sFile, TObjMode mode) : VoModel() { loadFile(sFile, mode); }

bool VoModel::loadFile(const string& sFile) { return loadFile(sFile, TObjMode::Strict); }

bool VoModel::loadFile(const string& sFile, TObjMode mode)
{
    VoModelFile file;
    VoModelFile::TCfg cfg;
    cfg.m_mode = mode;
    // The file may be parsed on a worker thread of its own (either mode).
    const bool isPipe = VoEng::getInstance()->m_cfg.m_isLoadThreaded;
    return file.loadInto(*this, sFile, cfg, isPipe);
}

} // namespace Vo3d
