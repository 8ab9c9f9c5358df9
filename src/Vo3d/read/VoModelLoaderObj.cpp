// OBJ model reader: VoModelLoader's OBJ part.
#include "VoModelLoader.h"
#include "VoModelLoaderText.h"
#include "VoObjLineParser.h"
#include "VoObjReadPipe.h"
#include "VoTexDecoder.h"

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
TMtlRead::TMtlRead() : m_pMat(makeSp<VoMaterial>()), m_pTex(makeSp<TTexRead>()) {}

VoModelLoader::VoModelLoader() : m_subMeshFaceStart(0) {}

VoModelLoader::~VoModelLoader() {}

bool VoModelLoader::readFile(const string& sFile)
{
    m_sPath = sFilePath(sFile);
    const bool isOK = loadFileObj(sFile);
    finishTextures();
    return isOK;
}

bool VoModelLoader::loadFileObj(const string& sFile)
{
    return readTextFileLines(
        sFile, [this](size_t n) { reserveFor(n); }, [this](CLineReader& rd) { return readObjLines(rd); },
        m_pProgress);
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
    return readText(pText, nText, [this](CLineReader& rd) { return readObjLines(rd); });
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
    if (r == K_objRead_stop || rd.isCancelled() || (m_pProgress && m_pProgress->isCancelled()))
        return false; // parts cut before stay; the faces since are dropped
    createAddModel(m_sNameMesh, m_pCurMtl);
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
    createAddModel(m_sNameMesh, m_pCurMtl);
    if (!sName.empty())
        m_sNameMesh = sName;
}

void VoModelLoader::createAddModel(const string& sName, const Sp<const TMtlItem>& pMtl)
{
    // The working mesh holds only the faces since the last cut, so a cut
    // touches nothing but its own faces and the memory for faces is reused.
    const size_t faceNum = m_meshData.m_faces.size();
    addPart(sName, pMtl, faceNum, [this, faceNum](TPartRead& out) { m_meshData.getSubMesh(out.m_mesh, 0, faceNum); });
    m_meshData.m_faces.clear();
}

void VoModelLoader::addPart(const string& sName, const Sp<const TMtlItem>& pMtl, size_t faceNum,
                            const std::function<void(TPartRead&)>& fill)
{
    const size_t curFaceNum = m_subMeshFaceStart + faceNum;
    if (curFaceNum == 0)
        return;
    if (!m_onPart)
        m_models.emplace_back();
    TPartRead& part = m_onPart ? m_cutPart : m_models.back();
    // Emptied, keeping the memory of the cut before (handed-over parts).
    part.m_mesh.m_sName = sName;
    part.m_mesh.m_verts.clear();
    part.m_mesh.m_texCords.clear();
    part.m_mesh.m_normals.clear();
    part.m_mesh.m_faces.clear();
    part.m_tris.clear();
    part.m_pSrc = nullptr;
    part.m_pMtl = pMtl;
    part.m_nTexBefore = m_texs.size();
    fill(part);
    if (m_onCut)
        reportCut(part);
    if (m_onPart)
        m_onPart(part);
    m_subMeshFaceStart = curFaceNum;
    m_info.m_N_face += faceNum;
}

void VoModelLoader::reportCut(const TPartRead& part) const
{
    if (!part.isTris()) {
        m_onCut(m_meshData, part.m_mesh);
        return;
    }
    TMeshData compact;
    compact.m_sName = part.m_mesh.m_sName;
    part.tris().toMeshData(compact);
    m_onCut(m_meshData, compact);
}

CTexDecoder& VoModelLoader::texDecoder()
{
    if (!m_pTexDecoder)
        m_pTexDecoder.reset(new CTexDecoder(m_cfg.m_decodeThreads, m_pProgress));
    return *m_pTexDecoder;
}

void VoModelLoader::finishTextures()
{
    if (m_pTexDecoder)
        m_pTexDecoder->finish();
}

} // namespace Vo3d
