// Reference OBJ and MTL reader (see RefModelReader.h).
#include "RefModelReader.h"

#include <fstream>
#include <sstream>

using namespace Vo3d;
using std::string;
using std::vector;

namespace votest {

namespace {

// The carriage return is a separator because std::getline leaves it on lines that end in CR LF,
// where it would stick to the last token.
vector<string> lineTokens(const string& line) { return s2tokens(line, " \t\r\n"); }

// Leaves out the command word and ends each argument with a comma: "v 1 2 3" becomes "1,2,3,".
string joinArgs(const vector<string>& tkns)
{
    string s;
    for (size_t i = 1; i < tkns.size(); i++)
        s += tkns[i] + ",";
    return s;
}

} // namespace

// For a line, both counts include the command word, so "v" with three numbers needs 4. Extra
// parameters are accepted.
bool RefModelReader::chkParaNum(size_t lnCnt, size_t paraNum, size_t paraNumExp)
{
    if (paraNum >= paraNumExp)
        return true;
    logErr("[Ln " + v2s(lnCnt) + "]" + "Insufficient para num, " + "got " + v2s(paraNum) + ", " + "expect " +
           v2s(paraNumExp));
    return false;
}

void RefModelReader::cut(const string& sName, const TRefMtl& mtl)
{
    const size_t n = m_mesh.m_faces.size();
    // Tests the whole mesh, not the faces added since the last cut. Before the first face nothing
    // is recorded, but later a cut may be empty: with two faces under "o a", then "o b" and "o c",
    // the cuts are 0+2 and 2+0.
    if (n == 0)
        return;
    TRefCut c;
    c.m_sName = sName;
    c.m_faceStart = m_faceStart;
    c.m_faceNum = n - m_faceStart;
    c.m_mtl = mtl;
    m_cuts.push_back(c);
    m_faceStart = n;
}

bool RefModelReader::readFace(size_t lnCnt, const vector<string>& tkns)
{
    // Five tokens are the command and four corners, so quads are refused and only triangles are
    // read.
    if (tkns.size() >= 5) {
        logErr("[Ln " + v2s(lnCnt) + "]:" + "Too many vert num for a face.(Triangle:3, Quad:4...)");
        return false;
    }
    TMeshData::TFaceIdx face;
    for (int k = 0; k < 3; k++) {
        string t = tkns[(size_t)k + 1];
        // A missing texture index is taken as 1: "7//3" becomes "7/1/3", which ends up as 6, 0 and
        // 2 after the subtraction below.
        sReplace(t, "//", "/1/");
        const vector<string> parts = s2tokens(t, "/");
        if (parts.size() < 3) {
            chkParaNum(lnCnt, parts.size(), 3);
            logErr("Face index incorrect (v/t/n or v//n)");
            return false;
        }
        TMeshData::TFaceIdx::TVertIdx& c = face.m_verts[k];
        s2v(parts[0], c.m_vi);
        s2v(parts[1], c.m_ti);
        s2v(parts[2], c.m_ni);
        c.m_vi -= 1;
        c.m_ti -= 1;
        c.m_ni -= 1;
    }
    // Reached only when all three corners have been read, so a refused face leaves the mesh as it
    // was.
    m_mesh.addTrian(face);
    return true;
}

bool RefModelReader::readObj(const string& sText)
{
    std::istringstream is(sText);
    string line;
    size_t lnCnt = 0;
    // A number that cannot be read only clears this flag: the element is still added, which keeps
    // the numbering of later ones, and reading goes on. Too few parameters or a bad face return at
    // once, without the final cut.
    bool isOK = true;
    TRefMtl curMtl; // the default material and texture
    string sNameMesh;
    while (std::getline(is, line)) {
        lnCnt++;
        if (line.empty() || line[0] == '#')
            continue;
        const vector<string> tkns = lineTokens(line);
        if (tkns.empty())
            continue;
        const string& sCmd = tkns[0];
        const size_t N = tkns.size();
        const string sArgs = joinArgs(tkns);
        if (sCmd == "v" || sCmd == "vn") {
            if (!chkParaNum(lnCnt, N, 4))
                return false;
            TVec3 v(0.0f);
            // Converted before the flag is combined; written inside the && it would be skipped
            // after the first failure and v would stay zero.
            const bool r = s2vec(sArgs, v);
            isOK = isOK && r;
            if (sCmd == "v")
                m_mesh.addVert(v);
            else
                m_mesh.addNorm(v);
        } else if (sCmd == "vt") {
            if (!chkParaNum(lnCnt, N, 3))
                return false;
            TVec2 t(0.0f);
            const bool r = s2vec(sArgs, t);
            isOK = isOK && r;
            // Flips the vertical texture axis: 0.25 is stored as 0.75.
            t.y = 1.0f - t.y;
            m_mesh.addTexCo(t);
        } else if (sCmd == "f") {
            if (!chkParaNum(lnCnt, N, 4) || !readFace(lnCnt, tkns))
                return false;
        } else if (sCmd == "mtllib") {
            if (!chkParaNum(lnCnt, N, 2))
                return false;
            // The result is not used, so a material file that cannot be opened is logged but does
            // not fail the model.
            loadMtl(m_sPath + tkns[1]);
        } else if (sCmd == "usemtl") {
            if (!chkParaNum(lnCnt, N, 2))
                return false;
            // Looked up with count() because operator[] would add an empty entry. An unknown name
            // keeps the current material.
            if (m_mtlLib.count(tkns[1]))
                curMtl = m_mtlLib[tkns[1]];
        } else if (sCmd == "o") {
            // Cut before the name changes, since the faces so far belong to the previous object.
            // "usemtl" makes no cut, so an object with several materials is recorded with the last
            // one.
            cut(sNameMesh, curMtl);
            if (N >= 2)
                sNameMesh = tkns[1];
        }
    }
    // The last object has no "o" line after it to close it.
    cut(sNameMesh, curMtl);
    return isOK;
}

bool RefModelReader::loadMtl(const string& sFile)
{
    std::ifstream f(sFile, std::ios::binary);
    if (!f.is_open()) {
        logFileErr(sFile);
        return false;
    }
    std::ostringstream os;
    os << f.rdbuf();
    return readMtl(os.str());
}

bool RefModelReader::readMtl(const string& sText)
{
    std::istringstream is(sText);
    string line;
    size_t lnCnt = 0;
    TRefMtl scratch; // what lines before the first "newmtl" change
    TRefMtl* pCur = &scratch;
    while (std::getline(is, line)) {
        lnCnt++;
        if (line.empty() || line[0] == '#')
            continue;
        const vector<string> tkns = lineTokens(line);
        if (tkns.empty())
            continue;
        const string& sCmd = tkns[0];
        const size_t N = tkns.size();
        const string sArgs = joinArgs(tkns);
        VoMaterial& m = pCur->m_mat;
        if (sCmd == "newmtl") {
            const string sName = N >= 2 ? tkns[1] : "";
            TRefMtl fresh;
            fresh.m_mat.m_sName = sName;
            if (sName.empty()) {
                // A "newmtl" without a name still ends the previous material; the lines after it
                // go to scratch and are lost.
                scratch = fresh;
                pCur = &scratch;
            } else {
                // A repeated name starts again from the defaults. The pointer taken next stays
                // valid while more materials are added, as std::map does not move its elements.
                m_mtlLib[sName] = fresh;
                pCur = &m_mtlLib[sName];
            }
        } else if (sCmd == "Ns" && N >= 2) {
            s2v(sArgs, m.m_shns);
        } else if (sCmd == "d" && N >= 2) {
            s2v(sArgs, m.m_topAlpha);
        } else if (sCmd == "Ka" && N >= 4) {
            s2color(sArgs, m.m_amb);
        } else if (sCmd == "Kd" && N >= 4) {
            s2color(sArgs, m.m_dfs);
        } else if (sCmd == "Ks" && N >= 4) {
            s2color(sArgs, m.m_spc);
        } else if (sCmd == "Ke" && N >= 4) {
            s2color(sArgs, m.m_ems);
        } else if (sCmd == "map_Kd") {
            // Only logs; reading goes on, and the texture name stays as it was. The value lines
            // above skip short input without a message.
            chkParaNum(lnCnt, N, 2);
            if (N >= 2) {
                pCur->m_sTex = tkns[1];
                m_texNames.insert(tkns[1]);
            }
        }
    }
    return true;
}

} // namespace votest
