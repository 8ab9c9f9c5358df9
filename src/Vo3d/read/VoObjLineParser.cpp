// Reading OBJ lines into a mesh and a sink (see VoObjLineParser.h).
#include "VoObjLineParser.h"

#include "VoObjLineScan.h"

namespace Vo3d {

namespace {

const char* const K_sErrTooManyVert = "Too many vert num for a face.(Triangle:3, Quad:4...)";
const char* const K_sErrFaceIdx = "Face index incorrect (v/t/n or v//n)";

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

// One "v" or "vn" line, [p, e) after its keyword, appended to ary; "vt"
// to m_texCords. False: too few tokens (reported); the reading stops.
bool readVec3(CObjLineSink& sink, size_t lnCnt, const char* p, const char* e, SafeAry<TVec3>& ary, bool& isNumOK)
{
    TVec3 v(0.0f);
    size_t nArgs = 0;
    isNumOK = scanLnVec<3>(p, e, &v.x, nArgs);
    if (nArgs + 1 < 4) {
        sink.onErr(objParaNumMsg(lnCnt, 1 + nArgs, 4));
        return false;
    }
    ary.getAry().push_back(v); // as addVert and addNorm append, without a call per line
    return true;
}

bool readTexCo(CObjLineSink& sink, size_t lnCnt, const char* p, const char* e, bool& isNumOK)
{
    TVec2 t(0.0f);
    size_t nArgs = 0;
    isNumOK = scanLnVec<2>(p, e, &t.x, nArgs);
    if (nArgs + 1 < 3) {
        sink.onErr(objParaNumMsg(lnCnt, 1 + nArgs, 3));
        return false;
    }
    t.y = 1.0f - t.y; // OBJ counts t from the bottom, textures from the top
    sink.m_pMesh->m_texCords.getAry().push_back(t); // as addTexCo appends
    return true;
}

bool readFace(CObjLineSink& sink, size_t lnCnt, const char* p, const char* e)
{
    // The common line is read straight into a new default face at the end
    // (as addTrian would append it).
    std::vector<TMeshData::TFaceIdx>& faces = sink.m_pMesh->m_faces.getAry();
    faces.emplace_back();
    if (readPlainFace(p, e, faces.back()) == e)
        return true;
    faces.pop_back();
    const size_t N = 1 + countLnTokens(p, e, 4);
    if (N < 4) {
        sink.onErr(objParaNumMsg(lnCnt, N, 4));
        return false;
    }
    if (N >= 5) {
        sink.onErr("[Ln " + v2s(lnCnt) + "]:" + K_sErrTooManyVert);
        return false;
    }
    TMeshData::TFaceIdx face;
    for (size_t k = 0; k < 3; k++) {
        TCornerParts parts;
        parts.split(nextLnToken(p, e));
        if (parts.m_cnt < K_cornerParts) {
            sink.onErr(objParaNumMsg(lnCnt, parts.m_cnt, K_cornerParts));
            sink.onErr(K_sErrFaceIdx);
            return false;
        }
        TMeshData::TFaceIdx::TVertIdx& c = face.m_verts[k];
        c.m_vi = readIndex(parts.m_parts[0]);
        c.m_ti = readIndex(parts.m_parts[1]);
        c.m_ni = readIndex(parts.m_parts[2]);
    }
    sink.m_pMesh->addTrian(face);
    return true;
}

// The common "v", "vt", "vn" or "f" line read straight from the reader's
// unread text, as the general reading would read it; false (nothing read)
// for any other line. The line must start with its keyword and its "\n"
// must be there already.
bool readPlainLine(CLineReader& rd, TMeshData& mesh)
{
    const char* const p = rd.unread();
    const char* const e = rd.unreadEnd();
    if (e - p < 4)
        return false;
    const char* pNl = nullptr;
    if (p[0] == 'f' && isBlank(p[1])) {
        std::vector<TMeshData::TFaceIdx>& faces = mesh.m_faces.getAry();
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
        mesh.m_verts.getAry().push_back(v);
    } else if (p[0] == 'v' && p[1] == 'n' && isBlank(p[2])) {
        TVec3 n(0.0f);
        pNl = scanPlainVec<3>(p + 2, e, &n.x);
        if (!isLineEnd(pNl, e))
            return false;
        mesh.m_normals.getAry().push_back(n);
    } else if (p[0] == 'v' && p[1] == 't' && isBlank(p[2])) {
        TVec2 t(0.0f);
        pNl = scanPlainVec<2>(p + 2, e, &t.x);
        if (!isLineEnd(pNl, e))
            return false;
        t.y = 1.0f - t.y;
        mesh.m_texCords.getAry().push_back(t);
    } else {
        return false;
    }
    rd.takeLine(pNl);
    return true;
}

// One line that the plain reading did not take, [p, e). False: the line
// stopped the reading (reported).
bool readGeneralLine(CObjLineSink& sink, size_t lnCnt, const char* p, const char* e, bool& isOK)
{
    TToken cmd;
    const TE_lineKey key = readLineKey(p, e, cmd);
    switch (key) {
    case K_lkey_v:
    case K_lkey_vn: {
        bool isNumOK = true;
        TMeshData& mesh = *sink.m_pMesh;
        if (!readVec3(sink, lnCnt, p, e, key == K_lkey_v ? mesh.m_verts : mesh.m_normals, isNumOK))
            return false;
        isOK = isNumOK && isOK;
        return true;
    }
    case K_lkey_vt: {
        bool isNumOK = true;
        if (!readTexCo(sink, lnCnt, p, e, isNumOK))
            return false;
        isOK = isNumOK && isOK;
        return true;
    }
    case K_lkey_f:
        return readFace(sink, lnCnt, p, e);
    case K_lkey_mtllib:
    case K_lkey_usemtl: {
        const size_t N = 1 + countLnTokens(p, e, 1);
        if (N < 2) {
            sink.onErr(objParaNumMsg(lnCnt, N, 2));
            return false;
        }
        const TToken arg = nextLnToken(p, e);
        if (key == K_lkey_mtllib)
            sink.onMtlLib(arg);
        else
            sink.onUseMtl(arg);
        return true;
    }
    case K_lkey_o:
        sink.onObject(nextLnToken(p, e));
        return true;
    case K_lkey_blank:
    case K_lkey_s: // smoothing groups, line and point elements: ignored here
    case K_lkey_lp:
    case K_lkey_other:
        return true;
    }
    return true;
}

} // namespace

string objParaNumMsg(size_t lnCnt, size_t paraNum, size_t paraNumExp)
{
    return "[Ln " + v2s(lnCnt) + "]" + "Insufficient para num, " + "got " + v2s(paraNum) + ", " + "expect " +
           v2s(paraNumExp);
}

TE_objRead parseObjLines(CLineReader& rd, CObjLineSink& sink, size_t lnEnd, bool& isOK)
{
    while (rd.lnCnt() < lnEnd) {
        if (readPlainLine(rd, *sink.m_pMesh))
            continue;
        if (!rd.next())
            return rd.hasFailed() ? K_objRead_stop : K_objRead_end; // a failed read: the rest is missing
        if (!readGeneralLine(sink, rd.lnCnt(), rd.lnBegin(), rd.lnEnd(), isOK))
            return K_objRead_stop;
    }
    return K_objRead_pause;
}

} // namespace Vo3d
