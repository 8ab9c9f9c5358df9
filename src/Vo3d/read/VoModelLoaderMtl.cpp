// MTL material reader and texture cache of VoModelLoader.
#include "VoModelLoader.h"
#include "VoModelLoaderMtlKeys.h"
#include "VoTexDecoder.h"

namespace Vo3d {

// Turns MTL text, from a file or from memory, into material items and shared texture records. Both
// entry points run one line loop, which keeps a current item and its material: "newmtl" replaces
// the pair, "map_Kd" sets the item's texture, and other keys go to readMtlValue. The loop's result
// tells only whether the lines could be read, not whether their content was good.
bool VoModelLoader::loadFileMtl(const string& sFile)
{
    return readTextFileLines(
        sFile, [](size_t) {}, [this](CLineReader& rd) { return readMtlLines(rd); });
}

bool VoModelLoader::readMtl(const char* pText, size_t nText)
{
    return readText(pText, nText, [this](CLineReader& rd) { return readMtlLines(rd); });
}

bool VoModelLoader::readMtlLines(CLineReader& rd)
{
    // Lines before the first "newmtl" change objects no table entry holds.
    Sp<TMtlItem> pMtl = makeSp<TMtlItem>();
    Sp<VoMaterial> pCurMat = makeSp<VoMaterial>();
    while (rd.next()) {
        const char* p = rd.lnBegin();
        const char* const e = rd.lnEnd();
        if (p == e || *p == '#')
            continue;
        const TToken cmd = nextLnToken(p, e);
        if (cmd.isEmpty())
            continue;
        const TE_mtlKey key = mtlKeyOf(cmd);
        switch (key) {
        case K_mkey_newmtl:
            newMtl(nextLnToken(p, e).str(), pMtl, pCurMat);
            break;
        case K_mkey_map_Kd: {
            const size_t N = 1 + countLnTokens(p, e, 1);
            // The result is dropped on purpose of the flow: a "map_Kd" without a name is logged,
            // leaves the item's texture as it was and does not stop the reading.
            chkParaNum(rd.lnCnt(), N, 2);
            if (N >= 2)
                pMtl->m_pTex = checkLoadTex(nextLnToken(p, e).str());
            break;
        }
        default:
            readMtlValue(key, p, e, *pCurMat);
            break;
        }
    }
    return !rd.hasFailed();
}

void VoModelLoader::newMtl(const string& sName, Sp<TMtlItem>& pMtl, Sp<VoMaterial>& pCurMat)
{
    pMtl = makeSp<TMtlItem>();
    pCurMat = makeSp<VoMaterial>();
    pMtl->m_pMat = pCurMat;
    pCurMat->m_sName = sName;
    // An unnamed item still becomes current, so the lines after it cannot alter the previous
    // material.
    if (!sName.empty())
        m_mtlLib.store(sName, pMtl);
}

Sp<TTexRead> VoModelLoader::checkLoadTex(const string& sFile)
{
    Sp<TTexRead> p = m_texLib.lookup(sFile);
    if (p)
        return p;
    p = makeSp<TTexRead>();
    p->m_sFile = m_sPath + sFile;
    // Stored before decoding, so a repeated name finds this record even while its picture is
    // pending.
    m_texLib.store(sFile, p);
    m_texs.push_back(p);
    texDecoder().add(p);
    return p;
}

} // namespace Vo3d
