// MTL material reader and texture cache of VoModelLoader.
#include "VoModelLoader.h"
#include "VoModelLoaderMtlKeys.h"

namespace Vo3d {

// Shares its line loop with readMtl. The OBJ reader ignores the result, so a material file that
// cannot be opened does not stop the geometry from loading.
bool VoModelLoader::loadFileMtl(const string& sFile)
{
    CTextFile file;
    if (!file.open(sFile)) {
        logFileErr(sFile);
        return false;
    }
    CLineReader rd(file);
    const bool isOK = readMtlLines(rd);
    if (rd.hasFailed())
        logFileReadErr(sFile);
    return isOK;
}

bool VoModelLoader::readMtl(const char* pText, size_t nText)
{
    CLineReader rd(pText, nText);
    return readMtlLines(rd);
}

// Gives false only when reading itself fails; a property line with too few arguments is skipped
// and leaves its value unchanged.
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
        case K_mkey_newmtl: {
            const string sMatName = nextLnToken(p, e).str();
            // Fresh objects even when the name is missing, so that the lines that follow cannot
            // alter the previous material.
            pMtl = makeSp<TMtlItem>();
            pCurMat = makeSp<VoMaterial>();
            pMtl->m_pMat = pCurMat;
            pCurMat->m_sName = sMatName;
            // Stored before its properties are read; later lines fill in the shared item through
            // pMtl and pCurMat.
            if (!sMatName.empty())
                m_mtlLib.store(sMatName, pMtl);
            break;
        }
        case K_mkey_Ns:
        case K_mkey_d:
            if (countLnTokens(p, e, 1) >= 1)
                scanArgFloat(p, e, key == K_mkey_Ns ? pCurMat->m_shns : pCurMat->m_topAlpha);
            break;
        case K_mkey_Ka:
        case K_mkey_Kd:
        case K_mkey_Ks:
        case K_mkey_Ke:
            if (countLnTokens(p, e, 3) >= 3)
                scanArgColor(p, e, *colorOf(key, *pCurMat));
            break;
        case K_mkey_map_Kd: {
            // N counts the keyword too: "map_Kd a.png" gives 2, while a bare "map_Kd" gives 1, is
            // logged and keeps the current texture.
            const size_t N = 1 + countLnTokens(p, e, 1);
            chkParaNum(rd.lnCnt(), N, 2);
            if (N >= 2)
                pMtl->m_pTex = checkLoadTex(nextLnToken(p, e).str());
            break;
        }
        case K_mkey_other:
            break;
        }
    }
    return !rd.hasFailed();
}

// Keyed by the name as written, so repeated names share one texture. Names resolve against
// m_sPath, the OBJ file's folder: after "mtllib sub/a.mtl", "map_Kd t.png" is not sought in sub.
Sp<VoTexture> VoModelLoader::checkLoadTex(const string& sFile)
{
    Sp<VoTexture> p = m_texLib.lookup(sFile);
    if (p)
        return p;
    p = makeSp<VoTexture>(m_sPath + sFile);
    m_texLib.store(sFile, p);
    return p;
}

} // namespace Vo3d
