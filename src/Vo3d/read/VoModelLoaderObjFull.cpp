// Full OBJ reader (see VoModelLoaderFull.h).
#include "VoModelLoaderFull.h"

#include "VoObjFullPipe.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Vo3d {

namespace {

// An index with an optional sign and 1 to 18 digits at p, p moved past it.
bool scanSignedIdx(const char*& p, const char* e, int64_t& v)
{
    // The sign is only remembered here. p and v change solely on success, so a caller that gets
    // false still has its old position.
    const bool isNeg = p < e && *p == '-';
    const char* q = p + (p < e && (*p == '-' || *p == '+'));
    const char* const b = q;
    int64_t d = 0;
    // Eighteen digits stay below 10^18, which fits int64_t, so neither the multiplication nor the
    // negation below can overflow.
    while (q < e && numIsDigit(*q) && q - b < 18)
        d = d * 10 + (*q++ - '0');
    // A sign without digits fails here, and so does a 19th digit, which would otherwise be left
    // behind as text after a cut-off number.
    if (q == b || (q < e && numIsDigit(*q)))
        return false;
    v = isNeg ? -d : d;
    p = q;
    return true;
}

// A file index (from 1, or from the end when negative) as an index into
// the count elements read so far, below idxEnd.
bool resolveIdx(int64_t i, size_t count, uint32_t idxEnd, uint32_t& idx)
{
    // SIZE_MAX stands for "no such element". It stays for index 0 and for anything outside the
    // count, and the idxEnd test then refuses it. With count 5, both 5 and -1 give 4, -5 gives 0,
    // and 6 and -6 are refused.
    size_t r = SIZE_MAX;
    if (i > 0 && (uint64_t)i <= count)
        r = (size_t)i - 1;
    else if (i < 0 && (uint64_t)(-i) <= count)
        r = count - (size_t)(-i);
    if (r >= idxEnd)
        return false;
    idx = (uint32_t)r;
    return true;
}

// A float token, the plain form first.
bool scanFloatToken(const TToken& t, float& v)
{
    const char* p = t.m_b;
    // The plain form must use up the whole token. If it stops early, the general scanner starts
    // again from the token's first character.
    if (numScanPlainFloat(p, t.m_e, v) && p == t.m_e)
        return true;
    return numScanFloat(t.m_b, t.m_e, v) == K_numOK;
}

// A zero, infinite or NaN length gives dflt instead of a division that would spread NaN. Summed
// normals of opposite faces can cancel to zero, so this does happen with ordinary meshes.
TVec3 unitOr(const TVec3& v, const TVec3& dflt)
{
    const float len = glm::length(v);
    return std::isfinite(len) && len > 0.0f ? v / len : dflt;
}

} // namespace

// Both pointers share one item. Parts are matched by material pointer, so faces before the first
// usemtl and faces after an unknown name can go into the same part of an object.
VoModelLoaderFull::VoModelLoaderFull() : m_pUseMtl(makeSp<TMtlItem>()), m_pDfltMtl(m_pUseMtl) {}

bool VoModelLoaderFull::readFile(const string& sFile)
{
    // Set before the lines are read, because mtllib names are appended to it. finishTextures()
    // runs even when reading failed, since materials read up to then may have started the decoder.
    m_sPath = sFilePath(sFile);
    const bool isOK = loadFileObjFull(sFile);
    finishTextures();
    return isOK;
}

bool VoModelLoaderFull::loadFileObjFull(const string& sFile)
{
    return readTextFileLines(
        sFile, [this](size_t n) { reserveFor(n); }, [this](CLineReader& rd) { return readObjFullLines(rd); },
        m_pProgress);
}

bool VoModelLoaderFull::readObjFull(const char* pText, size_t nText)
{
    return readText(pText, nText, [this](CLineReader& rd) { return readObjFullLines(rd); });
}

// The lines go through the pipe when threading is on and the pipe takes them, else through the
// plain loop. finish() is skipped when the text is refused or breaks off: parts cut earlier stay
// handed over, those still waiting are dropped. Bad lines alone do not stop anything; they show up
// only as m_isOK being false at the end.
bool VoModelLoaderFull::readObjFullLines(CLineReader& rd)
{
    bool isStopped = false;
    if (!m_cfg.m_isThreaded || !CObjFullPipe::run(*this, rd, isStopped))
        isStopped = !readObjFullLoop(rd);
    if (isStopped || rd.hasFailed())
        return false; // refused text, or the rest of the file is missing
    finish();
    return m_isOK;
}

bool VoModelLoaderFull::readObjFullLoop(CLineReader& rd)
{
    // The loop also ends normally when the reader fails, so the caller has to ask rd.hasFailed()
    // as well.
    while (rd.next()) {
        if (!readObjFullLine(rd.lnCnt(), rd.lnBegin(), rd.lnEnd()))
            return false;
    }
    return true;
}

bool VoModelLoaderFull::readObjFullLine(size_t lnCnt, const char* p, const char* e)
{
    if (lnCnt == 1) {
        if (looksUtf16(p, e)) {
            logErr(lnPrefix(lnCnt) + "UTF-16 text is not supported, save the file as UTF-8");
            return false;
        }
        // The mark has to go before the keyword is read, or it would become part of the first
        // token.
        p += hasUtf8Bom(p, e) ? 3 : 0;
    }
    TToken cmd;
    const TE_lineKey key = readLineKey(p, e, cmd);
    switch (key) {
    case K_lkey_v:
    case K_lkey_vn:
    case K_lkey_vt:
        readElem(lnCnt, key, p, e);
        break;
    case K_lkey_f:
        readFace(lnCnt, p, e);
        break;
    case K_lkey_o:
        readObjName(lnCnt, p, e);
        break;
    case K_lkey_s:
        readSmooth(lnCnt, p, e);
        break;
    case K_lkey_lp:
        if (!m_hasWarnedLnPt)
            logWarn(lnPrefix(lnCnt) + "Line and point elements ('l', 'p') are not drawn, skipped (told once per file)");
        m_hasWarnedLnPt = true;
        break;
    case K_lkey_mtllib:
    case K_lkey_usemtl:
        readMtlArg(lnCnt, key, cmd, p, e);
        break;
    case K_lkey_blank:
    case K_lkey_other:
        break;
    }
    return true;
}

// A line the short path refuses still adds one element, with zeros for numbers that are missing or
// not understood. Dropping it would shift the indices of the elements after it, and later faces
// would silently use wrong ones.
void VoModelLoaderFull::readElem(size_t lnCnt, TE_lineKey key, const char* p, const char* e)
{
    if (scanPlainElem(key, p, e, m_meshData))
        return; // the common line
    if (key == K_lkey_vt) {
        TVec2 t(0.0f); // "vt u" and "vt u v w" too
        readVec(lnCnt, p, e, &t.x, 1, 2);
        // A missing second number stays 0 and is flipped like the rest: "vt 0.5" is stored as
        // (0.5, 1), "vt 0.5 0.25" as (0.5, 0.75).
        t.y = 1.0f - t.y; // OBJ counts t from the bottom, textures from the top
        m_meshData.m_texCords.getAry().push_back(t);
        return;
    }
    TVec3 v(0.0f);
    readVec(lnCnt, p, e, &v.x, 3, 3);
    (key == K_lkey_v ? m_meshData.m_verts : m_meshData.m_normals).getAry().push_back(v);
}

void VoModelLoaderFull::readObjName(size_t lnCnt, const char* p, const char* e)
{
    const TToken name = restOfLine(p, e);
    if (name.isEmpty()) {
        logWarn(lnPrefix(lnCnt) + "'o' without a name, line skipped");
        return;
    }
    m_sObj = name.str();
    // From here on curPart() looks only at parts of the new object, so the earlier ones get no
    // more faces. Both this and the reset of m_curPart must come before cutEndedParts(), which
    // empties parts below m_objPartStart.
    m_objPartStart = m_parts.size();
    m_curPart = SIZE_MAX;
    cutEndedParts();
}

void VoModelLoaderFull::readMtlArg(size_t lnCnt, TE_lineKey key, const TToken& cmd, const char* p, const char* e)
{
    const TToken arg = restOfLine(p, e);
    if (arg.isEmpty())
        logWarn(lnPrefix(lnCnt) + "'" + cmd.str() + "' without arguments, line skipped");
    else if (key == K_lkey_mtllib)
        loadMtlLibs(arg.m_b, arg.m_e);
    else
        useMtl(lnCnt, arg.str());
}

// Reads up to nMax numbers and demands nMin. The caller presets d, as missing numbers leave their
// places untouched. A number not understood becomes 0 and still counts, so the ones after it keep
// their places.
void VoModelLoaderFull::readVec(size_t lnCnt, const char* p, const char* e, float* d, size_t nMin, size_t nMax)
{
    size_t n = 0;
    for (; n < nMax; n++) {
        const TToken t = nextLnToken(p, e);
        if (t.isEmpty())
            break;
        if (!scanFloatToken(t, d[n])) {
            logErr(lnPrefix(lnCnt) + "Number not understood [" + t.str() + "]");
            d[n] = 0.0f;
            m_isOK = false;
        }
    }
    // The counts include the keyword: "v 1 2" is reported as 3 found where 4 are expected.
    if (!chkParaNum(lnCnt, 1 + n, 1 + nMin))
        m_isOK = false;
}

bool VoModelLoaderFull::readCorner(size_t lnCnt, const TToken& t, TCorner& c)
{
    const char* p = t.m_b;
    const char* const e = t.m_e;
    int64_t iv = 0, it = 0, in = 0;
    bool hasT = false, hasN = false;
    // Each slash is consumed before looking for the number after it. For "7//3" the second slash
    // follows at once, so the texture index is left out and 3 is read as the normal. A slash at
    // the end counts as an index left out: "7/" is read like "7".
    bool isForm = scanSignedIdx(p, e, iv);
    if (isForm && p < e) {
        isForm = *p++ == '/';
        if (isForm && p < e && *p != '/')
            isForm = hasT = scanSignedIdx(p, e, it);
        if (isForm && p < e) {
            isForm = *p++ == '/';
            if (isForm && p < e)
                isForm = hasN = scanSignedIdx(p, e, in);
        }
        isForm = isForm && p == e;
    }
    if (!isForm) {
        logErr(lnPrefix(lnCnt) + "Face corner not understood [" + t.str() + "] (v, v/t, v//n or v/t/n)");
        return false;
    }
    struct {
        int64_t i;
        bool has;
        size_t count;
        uint32_t* pIdx;
        const char* sWhat;
    } parts[3] = {{iv, true, m_meshData.m_verts.size(), &c.m_vi, "position"},
                  {it, hasT, m_meshData.m_texCords.size(), &c.m_ti, "texture coordinate"},
                  {in, hasN, m_meshData.m_normals.size(), &c.m_ni, "normal"}};
    // An index left out becomes K_genIdx, the mark for "to be filled in later". Indices from the
    // file are kept below K_genIdx, so the two cannot be confused. On failure c is only partly set
    // and must not be used.
    for (const auto& part : parts) {
        *part.pIdx = K_genIdx;
        if (part.has && !resolveIdx(part.i, part.count, K_genIdx, *part.pIdx)) {
            logErr(lnPrefix(lnCnt) + "Face index " + v2s(part.i) + " refers to no " + part.sWhat + " (" +
                   v2s(part.count) + " read so far) [" + t.str() + "]");
            return false;
        }
    }
    return true;
}

// Adds the triangle without touching m_hasGen, so it relies on scanPlainTriangle() accepting only
// corners that need nothing generated. When it returns false nothing was added, and readFace()
// reads the line from its start.
bool VoModelLoaderFull::readPlainTriangle(const char* p, const char* e)
{
    TTri32 f;
    const size_t counts[3] = {m_meshData.m_verts.size(), m_meshData.m_texCords.size(), m_meshData.m_normals.size()};
    if (!scanPlainTriangle(p, e, counts, f))
        return false;
    curPart().m_tris.push_back(f);
    return true;
}

void VoModelLoaderFull::readFace(size_t lnCnt, const char* p, const char* e)
{
    if (readPlainTriangle(p, e))
        return;
    m_corners.clear();
    bool isFaceOK = true;
    // Goes on after a bad corner so that each one in the line is logged. The face is then dropped
    // as a whole.
    for (TToken t = nextLnToken(p, e); !t.isEmpty(); t = nextLnToken(p, e)) {
        TCorner c;
        if (readCorner(lnCnt, t, c))
            m_corners.push_back(c);
        else
            isFaceOK = false;
    }
    if (!isFaceOK) {
        m_isOK = false;
        return;
    }
    if (m_corners.empty()) {
        logWarn(lnPrefix(lnCnt) + "'f' without arguments, line skipped");
        return;
    }
    if (m_corners.size() < 3) {
        logWarn(lnPrefix(lnCnt) + "Face with fewer than 3 corners, skipped");
        return;
    }
    m_cornerPos.resize(m_corners.size());
    bool hasAllNormals = true, hasGenTexCo = false;
    for (size_t i = 0; i < m_corners.size(); i++) {
        m_cornerPos[i] = m_meshData.m_verts.getAry()[m_corners[i].m_vi];
        hasAllNormals = hasAllNormals && m_corners[i].m_ni != K_genIdx;
        hasGenTexCo = hasGenTexCo || m_corners[i].m_ti == K_genIdx;
    }
    // Must run before the corners are copied into triangles, because it writes the generated
    // normal indices into m_corners.
    if (!hasAllNormals)
        addGenNormals(CPolyTriangulator::newellNormal(m_cornerPos.data(), m_cornerPos.size()));
    TPart& part = curPart();
    // Holds the part back until finish(): later faces may still add to its smooth normals, and the
    // final indices are known only when all the file's elements are read.
    part.m_hasGen = part.m_hasGen || !hasAllNormals || hasGenTexCo;
    std::vector<TTri32>& tris = part.m_tris;
    if (m_corners.size() == 3) {
        tris.emplace_back();
        std::copy(m_corners.begin(), m_corners.end(), tris.back().m_c);
        return;
    }
    m_triangulator.run(m_cornerPos.data(), m_cornerPos.size(), m_tris);
    // The triangulator's numbers are places in the corner list, not vertex indices, hence the way
    // back through m_corners.
    for (const CPolyTriangulator::TTri& tri : m_tris) {
        tris.emplace_back();
        for (size_t k = 0; k < 3; k++)
            tris.back().m_c[k] = m_corners[tri[k]];
    }
}

// Corners with a normal from the file keep it. With smoothing off, the others share one new slot
// per face. In a smoothing group, each pair of position and group has one slot, to which its faces
// add. The key holds neither object nor material, so smoothing also runs across parts.
void VoModelLoaderFull::addGenNormals(const TVec3& faceNrm)
{
    size_t flatSlot = SIZE_MAX;
    for (TCorner& c : m_corners) {
        if (c.m_ni != K_genIdx)
            continue;
        size_t slot;
        if (m_smoothGroup == 0) {
            if (flatSlot == SIZE_MAX) {
                flatSlot = m_genNormals.size();
                m_genNormals.push_back(faceNrm);
            }
            slot = flatSlot;
        } else {
            // emplace leaves an existing entry alone. For a new one, the size taken before the
            // push is the index of the zero vector added next. Faces with normals (0,0,2) and
            // (0,2,0) sum to (0,2,2) here, and finish() makes that unit length.
            auto ins = m_smoothSlots.emplace(TSmoothKey{c.m_vi, m_smoothGroup}, m_genNormals.size());
            if (ins.second)
                m_genNormals.push_back(TVec3(0.0f));
            slot = ins.first->second;
            m_genNormals[slot] += faceNrm; // Newell's normal: weighted by the face's area
        }
        c.m_ni = K_genIdx | (uint32_t)slot;
    }
}

void VoModelLoaderFull::readSmooth(size_t lnCnt, const char* p, const char* e)
{
    const TToken t = nextLnToken(p, e);
    size_t group = 0;
    if (t.isEmpty() || t.is("off", 3)) {
        m_smoothGroup = 0;
        return;
    }
    // An unreadable group switches smoothing off rather than keeping the group before it.
    if (numScanSize(t.m_b, t.m_e, group) != K_numOK || group == SIZE_MAX) {
        logWarn(lnPrefix(lnCnt) + "Smoothing group not understood [" + t.str() + "], smoothing off");
        group = 0;
    }
    m_smoothGroup = group;
}

void VoModelLoaderFull::useMtl(size_t lnCnt, const string& sName)
{
    Sp<TMtlItem> p = m_mtlLib.lookup(sName);
    if (!p) {
        logWarn(lnPrefix(lnCnt) + "Material '" + sName + "' not defined, the default material is used");
        p = m_pDfltMtl;
    }
    // Only forgets the current part. The next face finds or makes one, so a usemtl without faces
    // leaves no empty part.
    if (p != m_pUseMtl)
        m_curPart = SIZE_MAX;
    m_pUseMtl = p;
}

void VoModelLoaderFull::loadMtlLibs(const char* p, const char* e)
{
    // One name with blanks in it, or several names.
    string sRel;
    const string sAll(p, e);
    // The whole argument is tried first, which also fills sRel. A single name that does not
    // resolve is therefore still passed on to the material loader.
    if (resolveName(sAll, sRel) || countLnTokens(p, e, 2) < 2) {
        loadFileMtlFull(m_sPath + sRel);
        return;
    }
    for (TToken t = nextLnToken(p, e); !t.isEmpty(); t = nextLnToken(p, e)) {
        resolveName(t.str(), sRel);
        loadFileMtlFull(m_sPath + sRel);
    }
}

VoModelLoaderFull::TPart& VoModelLoaderFull::curPart()
{
    if (m_curPart != SIZE_MAX)
        return m_parts[m_curPart];
    // Returning to a material within an object continues its earlier part: faces under A, B and A
    // again give two parts, not three.
    for (size_t i = m_objPartStart; i < m_parts.size(); i++) {
        if (m_parts[i].m_pMtl == m_pUseMtl) {
            m_curPart = i;
            return m_parts[i];
        }
    }
    m_curPart = m_parts.size();
    m_parts.push_back(TPart{m_sObj, m_pUseMtl, {}});
    return m_parts.back();
}

// Hands over finished parts while the file is still being read, which frees their triangles early.
// Parts go out in the order they were made.
void VoModelLoaderFull::cutEndedParts()
{
    // Stops at the first part that waits for the end: those after it wait too.
    for (; m_nPartsCut < m_objPartStart && !m_parts[m_nPartsCut].m_hasGen; m_nPartsCut++)
        cutPart(m_nPartsCut);
}

void VoModelLoaderFull::finish()
{
    std::vector<TVec3>& normals = m_meshData.m_normals.getAry();
    // Taken before the generated normals are appended, as it is the offset of their slots: with 10
    // normals in the file, slot 3 becomes index 13.
    const size_t nNormFile = normals.size();
    for (const TVec3& n : m_genNormals)
        normals.push_back(unitOr(n, TVec3(0.0f, 0.0f, 1.0f)));
    // Both below 2^32: the file's elements and the generated ones are each
    // fewer than K_genIdx.
    const uint32_t iTexZero = (uint32_t)m_meshData.m_texCords.size();
    // One shared coordinate serves all corners without their own. It is added even if none needs
    // it.
    m_meshData.m_texCords.getAry().push_back(TVec2(0.0f));
    // Parts cut earlier are skipped; they had nothing generated, so their indices were already
    // final.
    for (; m_nPartsCut < m_parts.size(); m_nPartsCut++) {
        for (TTri32& f : m_parts[m_nPartsCut].m_tris) {
            for (TCorner& c : f.m_c) {
                if (c.m_ti == K_genIdx)
                    c.m_ti = iTexZero;
                if (c.m_ni & K_genIdx)
                    c.m_ni = (uint32_t)nNormFile + (c.m_ni & ~K_genIdx);
            }
        }
        cutPart(m_nPartsCut);
    }
}

// The triangles are swapped out, not copied, and the part read refers to m_meshData for its
// elements, so it is usable only while that mesh lives. The entry in m_parts stays, which keeps
// part indices valid.
void VoModelLoaderFull::cutPart(size_t i)
{
    TPart& part = m_parts[i];
    addPart(part.m_sObj, part.m_pMtl, part.m_tris.size(), [&](TPartRead& out) {
        out.m_tris.swap(part.m_tris);
        out.m_pSrc = &m_meshData;
    });
    // After the swap above, this vector may hold the memory of an earlier cut. clear() would keep
    // that memory for each part; swapping with a temporary releases it.
    std::vector<TTri32>().swap(part.m_tris);
}

} // namespace Vo3d
