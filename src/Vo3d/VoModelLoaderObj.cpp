// OBJ model reader: VoModelLoader's OBJ part and VoModel::loadFile.
#include "VoModelLoader.h"
#include "VoModelLoaderText.h"

#include <algorithm>

namespace Vo3d {

namespace {

const char* const K_sErrTooManyVert = "Too many vert num for a face.(Triangle:3, Quad:4...)";
const char* const K_sErrFaceIdx = "Face index incorrect (v/t/n or v//n)";

enum TE_objKey { K_key_other, K_key_v, K_key_vt, K_key_vn, K_key_f, K_key_mtllib, K_key_usemtl, K_key_o };

TE_objKey objKeyOf(const TToken& t)
{
    switch (t.size()) {
    case 1:
        return *t.m_b == 'v' ? K_key_v : *t.m_b == 'f' ? K_key_f : *t.m_b == 'o' ? K_key_o : K_key_other;
    case 2:
        return t.is("vt", 2) ? K_key_vt : t.is("vn", 2) ? K_key_vn : K_key_other;
    case 6:
        return t.is("mtllib", 6) ? K_key_mtllib : t.is("usemtl", 6) ? K_key_usemtl : K_key_other;
    default:
        return K_key_other;
    }
}

//--------------------------------------------------------------------------
// Face corners. A corner token is split at "/" after its first "//" has
// been read as "/1/"; empty parts do not count.
//--------------------------------------------------------------------------
const size_t K_cornerParts = 3;

struct TCornerParts {
    TToken m_parts[K_cornerParts];
    size_t m_cnt = 0;

    void addOne(const char* b, const char* e)
    {
        if (m_cnt < K_cornerParts)
            m_parts[m_cnt].m_b = b, m_parts[m_cnt].m_e = e;
        ++m_cnt;
    }
    // The non-empty runs of [p, e) between "/".
    void addRuns(const char* p, const char* e)
    {
        while (p < e && m_cnt < K_cornerParts) {
            while (p < e && *p == '/')
                ++p;
            const char* b = p;
            while (p < e && *p != '/')
                ++p;
            if (p > b)
                addOne(b, p);
        }
    }
    void split(const TToken& t)
    {
        static const char s1[] = "1";
        const char* pDbl = nullptr;
        for (const char* p = t.m_b; p + 1 < t.m_e; ++p) {
            if (p[0] == '/' && p[1] == '/') {
                pDbl = p;
                break;
            }
        }
        if (!pDbl) {
            addRuns(t.m_b, t.m_e);
            return;
        }
        addRuns(t.m_b, pDbl);
        addOne(s1, s1 + 1);
        addRuns(pDbl + 2, t.m_e);
    }
};

// A plain file index at p (numScanPlainIndex) as a mesh index.
inline bool readPlainIndex(const char*& p, const char* e, size_t& idx)
{
    if (!numScanPlainIndex(p, e, idx))
        return false;
    idx -= 1;
    return true;
}

// One plain corner "v/t/n" or "v//n" at p, ending at a line separator or at
// the end of the line.
bool readPlainCorner(const char*& p, const char* e, TMeshData::TFaceIdx::TVertIdx& c)
{
    if (!readPlainIndex(p, e, c.m_vi) || p == e || *p++ != '/')
        return false;
    if (p < e && *p == '/') {
        ++p;
        c.m_ti = 0; // "v//n" reads as "v/1/n"
    } else if (!readPlainIndex(p, e, c.m_ti) || p == e || *p++ != '/') {
        return false;
    }
    return readPlainIndex(p, e, c.m_ni) && (p == e || isLnSep(*p));
}

// The common face line, after the keyword: exactly three plain corners,
// each after a separator. Returns the end of the line: e, or the "\n" that
// ends it when [p, e) runs past it; nullptr when the line needs the general
// reading (which gives the same face for every line this one accepts).
const char* readPlainFace(const char* p, const char* e, TMeshData::TFaceIdx& face)
{
    for (int k = 0; k < 3; k++) {
        const char* q = skipBlank(p, e);
        if (q == p || !readPlainCorner(q, e, face.m_verts[k]))
            return nullptr;
        p = q;
    }
    p = skipBlank(p, e);
    return p == e || *p == '\n' ? p : nullptr;
}

// Whether p (not e) is the "\n" of a line found by a plain reading.
inline bool isLineEnd(const char* p, const char* e) { return p && p < e && *p == '\n'; }

// A file index (from 1) as a mesh index (from 0); a part that does not
// convert reads 0 and so refers to no element.
size_t readIndex(const TToken& t)
{
    size_t idx = 0;
    numScanSize(t.m_b, t.m_e, idx);
    return idx - 1;
}

} // namespace

//--------------------------------------------------------------------------
// VoModelLoader
//--------------------------------------------------------------------------
VoModelLoader::TMtlItem::TMtlItem() : m_pMat(makeSp<VoMaterial>()), m_pTex(makeSp<VoTexture>()) {}

VoModelLoader::VoModelLoader() : m_subMeshFaceStart(0) {}

bool VoModelLoader::loadFile(const string& sFile)
{
    m_sPath = sFilePath(sFile);
    return loadFileObj(sFile);
}

bool VoModelLoader::loadFileObj(const string& sFile)
{
    CTextFile file;
    if (!file.open(sFile)) {
        logFileErr(sFile);
        return false;
    }
    reserveFor(file.size());
    CLineReader rd(file);
    const bool isOK = readObjLines(rd);
    if (rd.hasFailed())
        logFileReadErr(sFile);
    return isOK;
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
    logErr("[Ln " + v2s(lnCnt) + "]" + "Insufficient para num, " + "got " + v2s(paraNum) + ", " + "expect " +
           v2s(paraNumExp));
    return false;
}

bool VoModelLoader::readObjLines(CLineReader& rd)
{
    bool isOK = true;
    Sp<TMtlItem> pCurMtl = makeSp<TMtlItem>();
    string sNameMesh;
    for (;;) {
        if (readObjPlainLine(rd))
            continue;
        if (!rd.next())
            break;
        const char* p = rd.lnBegin();
        const char* const e = rd.lnEnd();
        if (p == e || *p == '#')
            continue;
        const TToken cmd = nextLnToken(p, e);
        if (cmd.isEmpty())
            continue;
        const size_t lnCnt = rd.lnCnt();
        const TE_objKey key = objKeyOf(cmd);
        switch (key) {
        case K_key_v:
        case K_key_vn: {
            bool isNumOK = true;
            if (!readObjVec3(lnCnt, p, e, key == K_key_v ? m_meshData.m_verts : m_meshData.m_normals, isNumOK))
                return false;
            isOK = isNumOK && isOK;
            break;
        }
        case K_key_vt: {
            bool isNumOK = true;
            if (!readObjTexCo(lnCnt, p, e, isNumOK))
                return false;
            isOK = isNumOK && isOK;
            break;
        }
        case K_key_f:
            if (!readObjFace(lnCnt, p, e))
                return false;
            break;
        case K_key_mtllib:
        case K_key_usemtl: {
            if (!chkParaNum(lnCnt, 1 + countLnTokens(p, e, 1), 2))
                return false;
            const string sArg = nextLnToken(p, e).str();
            if (key == K_key_mtllib) {
                loadFileMtl(m_sPath + sArg);
            } else {
                Sp<TMtlItem> pMtl = m_mtlLib.lookup(sArg);
                if (pMtl)
                    pCurMtl = pMtl;
            }
            break;
        }
        case K_key_o: {
            createAddModel(sNameMesh, *pCurMtl);
            const TToken name = nextLnToken(p, e);
            if (!name.isEmpty())
                sNameMesh = name.str();
            break;
        }
        case K_key_other:
            break;
        }
    }
    if (rd.hasFailed())
        return false; // the rest of the file is missing: the reading stops
    createAddModel(sNameMesh, *pCurMtl);
    return isOK;
}

bool VoModelLoader::readObjVec3(size_t lnCnt, const char* p, const char* e, SafeAry<TVec3>& ary, bool& isNumOK)
{
    TVec3 v(0.0f);
    size_t nArgs = 0;
    isNumOK = scanLnVec<3>(p, e, &v.x, nArgs);
    if (!chkParaNum(lnCnt, 1 + nArgs, 4))
        return false;
    ary.getAry().push_back(v); // as addVert and addNorm append, without a call per line
    return true;
}

bool VoModelLoader::readObjTexCo(size_t lnCnt, const char* p, const char* e, bool& isNumOK)
{
    TVec2 t(0.0f);
    size_t nArgs = 0;
    isNumOK = scanLnVec<2>(p, e, &t.x, nArgs);
    if (!chkParaNum(lnCnt, 1 + nArgs, 3))
        return false;
    t.y = 1.0f - t.y; // OBJ counts t from the bottom, textures from the top
    m_meshData.m_texCords.getAry().push_back(t); // as addTexCo appends
    return true;
}

bool VoModelLoader::readObjFace(size_t lnCnt, const char* p, const char* e)
{
    // The common line is read straight into a new default face at the end
    // (as addTrian would append it).
    std::vector<TMeshData::TFaceIdx>& faces = m_meshData.m_faces.getAry();
    faces.emplace_back();
    if (readPlainFace(p, e, faces.back()) == e)
        return true;
    faces.pop_back();
    const size_t N = 1 + countLnTokens(p, e, 4);
    if (!chkParaNum(lnCnt, N, 4))
        return false;
    if (N >= 5) {
        logErr("[Ln " + v2s(lnCnt) + "]:" + K_sErrTooManyVert);
        return false;
    }
    TMeshData::TFaceIdx face;
    for (size_t k = 0; k < 3; k++) {
        TCornerParts parts;
        parts.split(nextLnToken(p, e));
        if (parts.m_cnt < K_cornerParts) {
            chkParaNum(lnCnt, parts.m_cnt, K_cornerParts);
            logErr(K_sErrFaceIdx);
            return false;
        }
        TMeshData::TFaceIdx::TVertIdx& c = face.m_verts[k];
        c.m_vi = readIndex(parts.m_parts[0]);
        c.m_ti = readIndex(parts.m_parts[1]);
        c.m_ni = readIndex(parts.m_parts[2]);
    }
    m_meshData.addTrian(face);
    return true;
}

bool VoModelLoader::readObjPlainLine(CLineReader& rd)
{
    // Straight from the unread text: the line must start with its keyword
    // and its "\n" must be there already. What it stores is what the
    // general reading of the line stores.
    const char* const p = rd.unread();
    const char* const e = rd.unreadEnd();
    if (e - p < 4)
        return false;
    const char* pNl = nullptr;
    if (p[0] == 'f' && isBlank(p[1])) {
        std::vector<TMeshData::TFaceIdx>& faces = m_meshData.m_faces.getAry();
        faces.emplace_back();
        pNl = readPlainFace(p + 1, e, faces.back());
        if (!isLineEnd(pNl, e)) {
            faces.pop_back();
            return false;
        }
    } else if (p[0] == 'v' && isBlank(p[1])) {
        TVec3 v(0.0f);
        pNl = scanPlainVec<3>(p + 1, e, &v.x);
        if (!isLineEnd(pNl, e))
            return false;
        m_meshData.m_verts.getAry().push_back(v);
    } else if (p[0] == 'v' && p[1] == 'n' && isBlank(p[2])) {
        TVec3 n(0.0f);
        pNl = scanPlainVec<3>(p + 2, e, &n.x);
        if (!isLineEnd(pNl, e))
            return false;
        m_meshData.m_normals.getAry().push_back(n);
    } else if (p[0] == 'v' && p[1] == 't' && isBlank(p[2])) {
        TVec2 t(0.0f);
        pNl = scanPlainVec<2>(p + 2, e, &t.x);
        if (!isLineEnd(pNl, e))
            return false;
        t.y = 1.0f - t.y;
        m_meshData.m_texCords.getAry().push_back(t);
    } else {
        return false;
    }
    rd.takeLine(pNl);
    return true;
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
