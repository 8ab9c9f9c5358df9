// OBJ model reader: VoModelLoader's OBJ part and VoModel::loadFile.
#include "VoModelLoader.h"
#include "VoModelLoaderText.h"
#include "VoObjLineParser.h"
#include "VoObjReadPipe.h"

#include <algorithm>

namespace Vo3d {

//--------------------------------------------------------------------------
// Acting on the lines at once, on the calling thread.
//--------------------------------------------------------------------------
class CObjDirectSink : public CObjLineSink {
public:
    explicit CObjDirectSink(VoModelLoader& ldr) : CObjLineSink(&ldr.m_meshData), m_ldr(ldr) {}
    void onErr(const string& sMsg) override { logErr(sMsg); }
    void onMtlLib(const TToken& sFile) override { m_ldr.objMtlLib(sFile.str()); }
    void onUseMtl(const TToken& sName) override { m_ldr.objUseMtl(sName.str()); }
    void onObject(const TToken& sName) override { m_ldr.objObject(sName.str()); }

private:
    VoModelLoader& m_ldr;
};

//--------------------------------------------------------------------------
// VoModelLoader
//--------------------------------------------------------------------------
VoModelLoader::TMtlItem::TMtlItem() : m_pMat(makeSp<VoMaterial>()), m_pTex(makeSp<VoTexture>()) {}

VoModelLoader::TCfg::TCfg() : m_isThreaded(VoEng::getInstance()->m_cfg.m_isLoadThreaded) {}

VoModelLoader::VoModelLoader() : m_subMeshFaceStart(0) {}

bool VoModelLoader::loadFile(const string& sFile)
{
    m_sPath = sFilePath(sFile);
    return loadFileObj(sFile);
}

bool VoModelLoader::loadFileObj(const string& sFile)
{
    return readTextFileLines(
        sFile, [this](size_t n) { reserveFor(n); }, [this](CLineReader& rd) { return readObjLines(rd); });
}

void VoModelLoader::reserveFor(size_t nBytes)
{
    // Typical files spend about a hundred bytes per position (with its
    // texture coordinate, normal and faces). Room for that many elements
    // saves growing the arrays step by step, each step a copy into fresh
    // memory; untouched room costs no memory. Capped, so that a huge file
    // only asks for what a step would ask for anyway.
    const size_t K_bytesPerElem = 96;
    const size_t K_maxReserve = (64u << 20) / sizeof(TVec3);
    const size_t n = std::min(nBytes / K_bytesPerElem, K_maxReserve);
    m_meshData.m_verts.getAry().reserve(n);
    m_meshData.m_normals.getAry().reserve(n);
    m_meshData.m_texCords.getAry().reserve(n);
}

bool VoModelLoader::readObj(const char* pText, size_t nText)
{
    CLineReader rd(pText, nText);
    return readObjLines(rd);
}

bool VoModelLoader::chkParaNum(size_t lnCnt, size_t paraNum, size_t paraNumExp)
{
    if (paraNum >= paraNumExp)
        return true;
    logErr(objParaNumMsg(lnCnt, paraNum, paraNumExp));
    return false;
}

bool VoModelLoader::readObjLines(CLineReader& rd)
{
    m_pCurMtl = makeSp<TMtlItem>();
    m_sNameMesh.clear();
    bool isOK = true;
    TE_objRead r = K_objRead_stop;
    if (!m_cfg.m_isThreaded || !CObjReadPipe::run(*this, rd, isOK, r)) {
        CObjDirectSink sink(*this);
        r = parseObjLines(rd, sink, SIZE_MAX, isOK);
    }
    if (r == K_objRead_stop)
        return false; // models cut before stay; the faces since are dropped
    createAddModel(m_sNameMesh, *m_pCurMtl);
    return isOK;
}

void VoModelLoader::objMtlLib(const string& sFile) { loadFileMtl(m_sPath + sFile); }

void VoModelLoader::objUseMtl(const string& sName)
{
    Sp<TMtlItem> pMtl = m_mtlLib.lookup(sName);
    if (pMtl)
        m_pCurMtl = pMtl;
}

void VoModelLoader::objObject(const string& sName)
{
    createAddModel(m_sNameMesh, *m_pCurMtl);
    if (!sName.empty())
        m_sNameMesh = sName;
}

Sp<const VoMesh> VoModelLoader::createMesh(const TMeshData& mshd) { return makeSp<VoMesh>(mshd); }

void VoModelLoader::createAddModel(const string& sName, const TMtlItem& mtl)
{
    // The working mesh holds only the faces since the last cut, so a cut
    // touches nothing but its own faces and the memory for faces is reused.
    const size_t faceNum = m_meshData.m_faces.size();
    const size_t curFaceNum = m_subMeshFaceStart + faceNum;
    if (curFaceNum == 0)
        return;
    // A fresh mesh carrying only the name; its arrays keep their memory
    // from one cut to the next.
    m_subMesh.m_sName = sName;
    m_subMesh.m_verts.clear();
    m_subMesh.m_texCords.clear();
    m_subMesh.m_normals.clear();
    m_subMesh.m_faces.clear();
    m_meshData.getSubMesh(m_subMesh, 0, faceNum);
    Sp<VoModel> pModel = makeSp<VoModel>();
    pModel->setMesh(createMesh(m_subMesh));
    pModel->setMaterial(mtl.m_pMat);
    pModel->setTexture(mtl.m_pTex);
    m_models.add(pModel);
    m_meshData.m_faces.clear();
    m_subMeshFaceStart = curFaceNum;
    m_info.m_N_face += faceNum;
}

//--------------------------------------------------------------------------
// VoModel's file constructor and reader
//--------------------------------------------------------------------------
VoModel::VoModel(const string& sFile) : VoModel() { loadFile(sFile); }

bool VoModel::loadFile(const string& sFile)
{
    VoModelLoader loader;
    const bool isOK = loader.loadFile(sFile);
    for (const auto& p : loader.getModels().all())
        m_childModels.add(p);
    m_sName = sFileNoPath(sFile);
    return isOK;
}

} // namespace Vo3d
