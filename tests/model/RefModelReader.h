// A plain reference reader for OBJ and MTL text, written the slow, obvious
// way: std::getline, ctl::s2tokens, ctl::sReplace, ctl::s2v, s2vec and
// s2color on the joined argument text. The differential tests hold the
// engine's reader to every result of this one.
#pragma once

#include <Vo3d.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace votest {

// A material as the reference sees it: its values and the image file name
// of its texture ("" for the default texture).
struct TRefMtl {
    Vo3d::VoMaterial m_mat;
    std::string m_sTex;
};

// One cut of the working mesh.
struct TRefCut {
    std::string m_sName;
    size_t m_faceStart = 0;
    size_t m_faceNum = 0;
    TRefMtl m_mtl; // the item current at the cut
};

class RefModelReader {
public:
    // Folder prefix of the files named by "mtllib" lines.
    std::string m_sPath;

    Vo3d::TMeshData m_mesh;
    std::vector<TRefCut> m_cuts;
    std::map<std::string, TRefMtl> m_mtlLib;
    std::set<std::string> m_texNames; // every image file name a "map_Kd" line gave

    bool readObj(const std::string& sText);
    bool readMtl(const std::string& sText);

private:
    bool chkParaNum(size_t lnCnt, size_t paraNum, size_t paraNumExp);
    bool readFace(size_t lnCnt, const std::vector<std::string>& tkns);
    void cut(const std::string& sName, const TRefMtl& mtl);
    bool loadMtl(const std::string& sFile);

    size_t m_faceStart = 0;
};

} // namespace votest
