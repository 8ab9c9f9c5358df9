// VoModelFile: OBJ files read on any thread, built on the GL thread.
#include "read/VoModelLoaderFull.h"
#include "read/VoReadProgress.h"

#include <unordered_map>

namespace Vo3d {

namespace {

// Makes the device objects of a reading in the order a one-thread loading
// makes them: before each part, the textures named before its cut (each
// once), then the part's mesh.
class CModelBuilder {
public:
    explicit CModelBuilder(const std::vector<Sp<TTexRead>>& texs) : m_texs(texs) {}

    void texturesUpTo(size_t n)
    {
        for (; m_nBuilt < n && m_nBuilt < m_texs.size(); m_nBuilt++) {
            const TTexRead& t = *m_texs[m_nBuilt];
            m_built[&t] = makeSp<VoTexture>(t.m_sFile, t.m_isDecoded ? &t.m_img : nullptr);
        }
    }
    // A material naming no file draws the default white texture, one per
    // material.
    Sp<VoModel> part(const TPartRead& part)
    {
        texturesUpTo(part.m_nTexBefore);
        Sp<const VoTexture>& pTex = m_built[part.m_pMtl->m_pTex.get()];
        if (!pTex)
            pTex = makeSp<VoTexture>();
        Sp<VoModel> pChild = makeSp<VoModel>();
        pChild->setMesh(part.isTris() ? makeSp<VoMesh>(part.tris()) : makeSp<VoMesh>(part.m_mesh));
        pChild->setMaterial(part.m_pMtl->m_pMat);
        pChild->setTexture(pTex);
        return pChild;
    }

private:
    const std::vector<Sp<TTexRead>>& m_texs;
    size_t m_nBuilt = 0;
    std::unordered_map<const TTexRead*, Sp<const VoTexture>> m_built;
};

} // namespace

VoModelFile::VoModelFile() {}

VoModelFile::~VoModelFile() {}

bool VoModelFile::read(const string& sFile) { return read(sFile, TCfg()); }

bool VoModelFile::read(const string& sFile, const TCfg& cfg) { return read(sFile, cfg, nullptr); }

bool VoModelFile::read(const string& sFile, const TCfg& cfg, std::function<bool(float)> onProgress)
{
    return readWith(sFile, cfg, cfg.m_threads >= 3, std::move(onProgress));
}

bool VoModelFile::loadInto(VoModel& model, const string& sFile, const TCfg& cfg, bool isPipe)
{
    // Each part becomes a child at its cut: the model's geometry is never
    // held twice. Pictures decode where they are named (one thread), so the
    // textures a part draws with are ready at its cut.
    TCfg one = cfg;
    one.m_threads = 1;
    std::unique_ptr<CModelBuilder> pBuilder;
    auto builder = [&]() -> CModelBuilder& {
        if (!pBuilder)
            pBuilder.reset(new CModelBuilder(m_pLoader->getTextures()));
        return *pBuilder;
    };
    const bool isOK =
        readWith(sFile, one, isPipe, nullptr, [&](const TPartRead& part) { model.addChildModel(builder().part(part)); });
    if (m_pLoader)
        builder().texturesUpTo(SIZE_MAX); // those named after the last cut
    model.setName(m_sName);
    m_pLoader.reset();
    return isOK;
}

bool VoModelFile::readWith(const string& sFile, const TCfg& cfg, bool isPipe, std::function<bool(float)> onProgress,
                           std::function<void(const TPartRead&)> onPart)
{
    const bool isFull = cfg.m_mode == VoModel::TObjMode::Full;
    m_pLoader.reset(isFull ? new VoModelLoaderFull() : new VoModelLoader());
    m_sName = sFileNoPath(sFile);
    m_pLoader->m_cfg.m_isThreaded = isPipe;
    m_pLoader->m_cfg.m_decodeThreads = cfg.m_threads - 1 - (isPipe ? 1 : 0);
    m_pLoader->m_onPart = std::move(onPart);
    // Without a callback nothing is measured (no file sizes asked for).
    const bool hasProgress = static_cast<bool>(onProgress);
    CReadProgress progress(std::move(onProgress));
    m_pLoader->setProgress(hasProgress ? &progress : nullptr);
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
    CModelBuilder builder(m_pLoader->getTextures());
    for (const TPartRead& part : m_pLoader->getModels())
        model.addChildModel(builder.part(part));
    builder.texturesUpTo(SIZE_MAX); // those named after the last cut
}

} // namespace Vo3d
