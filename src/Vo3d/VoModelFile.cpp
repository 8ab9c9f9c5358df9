// VoModelFile: OBJ files read on any thread, built on the GL thread.
#include "read/VoModelLoaderFull.h"
#include "read/VoReadProgress.h"

#include <unordered_map>

namespace Vo3d {

VoModelFile::VoModelFile() {}

VoModelFile::~VoModelFile() {}

bool VoModelFile::read(const string& sFile) { return read(sFile, TCfg()); }

bool VoModelFile::read(const string& sFile, const TCfg& cfg) { return read(sFile, cfg, nullptr); }

bool VoModelFile::read(const string& sFile, const TCfg& cfg, std::function<bool(float)> onProgress)
{
    return readWith(sFile, cfg, cfg.m_mode == VoModel::TObjMode::Strict && cfg.m_threads >= 3, std::move(onProgress));
}

bool VoModelFile::readWith(const string& sFile, const TCfg& cfg, bool isPipe, std::function<bool(float)> onProgress)
{
    const bool isFull = cfg.m_mode == VoModel::TObjMode::Full;
    m_pLoader.reset(isFull ? new VoModelLoaderFull() : new VoModelLoader());
    m_sName = sFileNoPath(sFile);
    m_pLoader->m_cfg.m_isThreaded = isPipe;
    m_pLoader->m_cfg.m_decodeThreads = cfg.m_threads - 1 - (isPipe ? 1 : 0);
    CReadProgress progress(std::move(onProgress));
    m_pLoader->setProgress(&progress);
    const bool isOK = m_pLoader->readFile(sFile);
    m_pLoader->setProgress(nullptr);
    if (progress.isCancelled()) {
        m_pLoader.reset(); // nothing half-read is built
        logInfo("VoModelFile::read() cancelled [" + sFile + "]");
        return false;
    }
    progress.finish();
    return isOK;
}

Sp<VoModel> VoModelFile::build() const
{
    Sp<VoModel> pModel = makeSp<VoModel>();
    buildInto(*pModel);
    return pModel;
}

void VoModelFile::buildInto(VoModel& model) const
{
    model.setName(m_sName);
    if (!m_pLoader)
        return;
    // One device texture per texture read (files first, in the order they
    // were named, as a one-thread loading uploads them), the default white
    // one per material that names none.
    std::unordered_map<const TTexRead*, Sp<const VoTexture>> texs;
    for (const Sp<TTexRead>& p : m_pLoader->getTextures())
        texs[p.get()] = makeSp<VoTexture>(p->m_sFile, p->m_isDecoded ? &p->m_img : nullptr);
    for (const TPartRead& part : m_pLoader->getModels()) {
        Sp<const VoTexture>& pTex = texs[part.m_pMtl->m_pTex.get()];
        if (!pTex)
            pTex = makeSp<VoTexture>();
        Sp<VoModel> pChild = makeSp<VoModel>();
        pChild->setMesh(makeSp<VoMesh>(part.m_mesh));
        pChild->setMaterial(part.m_pMtl->m_pMat);
        pChild->setTexture(pTex);
        model.addChildModel(pChild);
    }
}

} // namespace Vo3d
