// Full MTL reader and file-name resolution of VoModelLoaderFull.
#include "VoModelLoaderFull.h"
#include "VoModelLoaderMtlKeys.h"

#include <algorithm>

namespace Vo3d {

namespace {

// Reads MTL text whose names may hold spaces and whose "map_Kd" lines may carry options, and finds
// the files those names refer to. The line loop keeps a current item and material as the strict
// reader does, and shares its newMtl and texture cache. A "map_Kd" line passes through option
// skipping, then name resolution, then the cache. Name resolution tests a candidate by opening it
// under m_sPath, so that folder must be set before reading.
bool isFile(const string& sFile)
{
    ctl::CFileIn f;
    return f.open(sFile);
}

// The texture-map options of MTL files and how many arguments each takes
// at most (the numeric ones may take fewer: "-s 2" scales u only).
struct TMapOption {
    const char* m_sName;
    size_t m_nArgs;
    // When true, a token that is not a number ends the option's arguments; when false, the next
    // token is taken whatever it is.
    bool m_isNumeric;
};
const TMapOption K_mapOptions[] = {
    {"-blendu", 1, false}, {"-blendv", 1, false}, {"-bm", 1, true},      {"-boost", 1, true},
    {"-cc", 1, false},     {"-clamp", 1, false},  {"-imfchan", 1, false}, {"-mm", 2, true},
    {"-o", 3, true},       {"-s", 3, true},       {"-t", 3, true},        {"-texres", 1, true},
    {"-type", 1, false},
};

bool isNumberToken(const TToken& t)
{
    float v = 0.0f;
    const char* p = t.m_b;
    // A successful plain scan must also end at the token's end; the general scan is asked only
    // when the plain one declines.
    return numScanPlainFloat(p, t.m_e, v) ? p == t.m_e : numScanFloat(t.m_b, t.m_e, v) == K_numOK;
}

// Moves p past the options at its start; an unknown option ("-x") is
// skipped with the numbers after it.
const char* skipMapOptions(const char* p, const char* e)
{
    for (;;) {
        const char* q = p;
        const TToken opt = nextLnToken(q, e);
        // An empty token, a lone "-" or a name such as "-1.png" ends the options. Returning p
        // rather than q leaves that token unread for the file name.
        if (opt.size() < 2 || *opt.m_b != '-' || numIsDigit(opt.m_b[1]))
            return p;
        const TMapOption* pOpt = std::find_if(std::begin(K_mapOptions), std::end(K_mapOptions),
                                              [&opt](const TMapOption& o) { return opt.str() == o.m_sName; });
        const bool isKnown = pOpt != std::end(K_mapOptions);
        // An unknown option has no argument limit, so only a non-number or the end of the line
        // stops it.
        const size_t nMax = isKnown ? pOpt->m_nArgs : SIZE_MAX;
        const bool isNumeric = !isKnown || pOpt->m_isNumeric;
        for (size_t i = 0; i < nMax; i++) {
            // r looks ahead and q follows only once the token is accepted: in "-s 2 wood.png" the
            // 2 is taken, "wood.png" is refused, and p ends up before it.
            const char* r = q;
            const TToken arg = nextLnToken(r, e);
            if (arg.isEmpty() || (isNumeric && !isNumberToken(arg)))
                break;
            q = r;
        }
        p = q;
    }
}

} // namespace

bool VoModelLoaderFull::resolveName(const string& sName, string& sRel) const
{
    // Set first, so that a failed search hands back the name as written.
    sRel = sName;
    if (isFile(m_sPath + sRel))
        return true;
    string sSlash = sName;
    std::replace(sSlash.begin(), sSlash.end(), '\\', '/');
    const string sCandidates[] = {sSlash, sFileNoPath(sName)};
    for (const string& s : sCandidates) {
        // An empty candidate would test m_sPath itself instead of a file in it.
        if (!s.empty() && isFile(m_sPath + s)) {
            sRel = s;
            return true;
        }
    }
    return false;
}

bool VoModelLoaderFull::loadFileMtlFull(const string& sFile)
{
    return readTextFileLines(
        sFile, [](size_t) {}, [this](CLineReader& rd) { return readMtlFullLines(rd); });
}

bool VoModelLoaderFull::readMtlFull(const char* pText, size_t nText)
{
    return readText(pText, nText, [this](CLineReader& rd) { return readMtlFullLines(rd); });
}

bool VoModelLoaderFull::readMtlFullLines(CLineReader& rd)
{
    // Lines before the first "newmtl" change objects no table entry holds.
    Sp<TMtlItem> pMtl = makeSp<TMtlItem>();
    Sp<VoMaterial> pCurMat = makeSp<VoMaterial>();
    while (rd.next()) {
        const char* p = rd.lnBegin();
        const char* const e = rd.lnEnd();
        // Left in place, the mark would become part of the first keyword, which would then not be
        // recognised.
        if (rd.lnCnt() == 1 && hasUtf8Bom(p, e))
            p += 3;
        if (p == e || *p == '#')
            continue;
        const TToken cmd = nextLnToken(p, e);
        if (cmd.isEmpty())
            continue;
        const TE_mtlKey key = mtlKeyOf(cmd);
        switch (key) {
        case K_mkey_newmtl: {
            const string sMatName = restOfLine(p, e).str();
            if (sMatName.empty())
                logWarn(lnPrefix(rd.lnCnt()) + "'newmtl' without a name: its lines change no material");
            newMtl(sMatName, pMtl, pCurMat);
            break;
        }
        case K_mkey_map_Kd:
            readMapKd(rd.lnCnt(), p, e, *pMtl);
            break;
        default:
            readMtlValue(key, p, e, *pCurMat);
            break;
        }
    }
    return !rd.hasFailed();
}

void VoModelLoaderFull::readMapKd(size_t lnCnt, const char* p, const char* e, TMtlItem& item)
{
    const TToken name = restOfLine(skipMapOptions(p, e), e);
    if (name.isEmpty()) {
        logWarn(lnPrefix(lnCnt) + "'map_Kd' without a file name, line skipped");
        return;
    }
    string sRel;
    // The result is not needed: when nothing opens, sRel is the name as written and still gets a
    // texture record. Spellings that resolve to the same sRel share one record.
    resolveName(name.str(), sRel);
    item.m_pTex = checkLoadTex(sRel);
}

} // namespace Vo3d
