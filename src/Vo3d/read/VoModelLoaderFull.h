// The full OBJ reader behind VoModel::loadFile(sFile, TObjMode::Full): what
// common exporters write, on top of the strict reader's tables and cuts.
//
// OBJ:
//   - "f" lines of any number of corners, each "v", "v/t", "v//n" or
//     "v/t/n", mixed freely; polygons are cut into triangles by ear
//     clipping in their own plane (VoPolyTriangulate.h);
//   - indices count from 1, or back from the latest element when negative;
//     they must name an element read before the face. Index 0, one out of
//     range or a corner that is not understood is an error with its line
//     number: the face is skipped, the reading goes on, the result is false;
//   - a corner without texture coordinate gets (0, 0); a corner without
//     normal gets the face's normal, or, inside a smoothing group ("s 1",
//     "s off" / "s 0" ends it), the area-weighted mean of the normals of the
//     group's faces at that position;
//   - "usemtl" takes effect where it stands: each object ("o" line; the
//     faces before the first one form an object without name) becomes one
//     model per material it uses, in order of first use, each mesh named
//     after the object and each model drawing with its own material; an
//     undefined material name warns and draws with the default material;
//     an object's models are made when the next "o" line ends it (unless a
//     part so far waits for generated normals or texture coordinates: then
//     it and all after it at the end of the file), so a reading that fails
//     later keeps them, as the strict reader keeps its cuts;
//   - "usemtl", "o", "mtllib", "f" without arguments warn and are skipped;
//     "l" and "p" elements are skipped with one warning per file; numbers
//     after "v x y z" (w, vertex colours) are read past; "g" is ignored;
//   - a "v", "vt" or "vn" line with too few numbers, or one that does not
//     convert, logs an error with its line number and stores 0 for what is
//     missing, so that later indices still name the elements they meant;
//   - a UTF-8 byte-order mark is skipped; UTF-16 text is refused.
// MTL:
//   - names ("newmtl", "mtllib", "usemtl") are the rest of the line, spaces
//     included;
//   - "map_Kd" options (-blendu, -blendv, -bm, -boost, -cc, -clamp,
//     -imfchan, -mm, -o, -s, -t, -texres, -type) are read with their
//     arguments and not applied; the file name is the rest of the line.
// File names in both files are tried as written (in the OBJ file's folder),
// then with "\" read as "/", then as the bare name in that folder.
//
// Reading with two threads (m_cfg.m_isThreaded, see VoObjFullPipe.h): a
// worker reads the lines and stores the common ones (plain "v", "vt", "vn",
// triangles of "v/t/n" corners); the calling thread acts on every other
// line in file order. The result, the parts and the log lines (all written
// on the calling thread) are those of the one-thread reading.
#pragma once

#include "VoModelLoader.h"
#include "VoModelLoaderText.h"
#include "VoObjLineScan.h"
#include "VoPolyTriangulate.h"

#include <unordered_map>
#include <vector>

namespace Vo3d {

// "[Ln " + line number + "]:", the start of the full reader's messages.
inline string lnPrefix(size_t lnCnt) { return "[Ln " + v2s(lnCnt) + "]:"; }

// The rest of a line without the blanks around it.
inline TToken restOfLine(const char* p, const char* e)
{
    TToken t;
    t.m_b = skipLnSep(p, e);
    t.m_e = e;
    while (t.m_e > t.m_b && isLnSep(t.m_e[-1]))
        --t.m_e;
    return t;
}

// Whether [p, e) starts with the UTF-8 byte-order mark.
inline bool hasUtf8Bom(const char* p, const char* e)
{
    return e - p >= 3 && (unsigned char)p[0] == 0xEF && (unsigned char)p[1] == 0xBB && (unsigned char)p[2] == 0xBF;
}

class VoModelLoaderFull : public VoModelLoader {
public:
    VoModelLoaderFull();

    // As VoModelLoader::readFile, with the full reading.
    bool readFile(const string& sFile) override;
    // OBJ or MTL text already in memory, read as readFile reads a file.
    bool readObjFull(const char* pText, size_t nText);
    bool readMtlFull(const char* pText, size_t nText);
    // An MTL file (full path) into m_mtlLib; false only when it cannot be
    // opened or read.
    bool loadFileMtlFull(const string& sFile);

protected:
    bool loadFileObjFull(const string& sFile);
    bool readObjFullLines(CLineReader& rd);
    // The lines of rd one by one on this thread; false when one stopped
    // the reading.
    bool readObjFullLoop(CLineReader& rd);
    // One line (lnCnt counts from 1); false: the reading stops here (UTF-16
    // text on the first line).
    bool readObjFullLine(size_t lnCnt, const char* p, const char* e);
    bool readMtlFullLines(CLineReader& rd);
    // The name, relative to m_sPath, under which a file named in a model
    // file opens: as written, with "\" as "/", or its bare name; as written
    // (and false) when none opens.
    bool resolveName(const string& sName, string& sRel) const;

private:
    // Position, texture-coordinate and normal indices of a corner, 32-bit
    // (a file of 2^31 elements would not fit in memory). The generated ones
    // carry K_genIdx until the end of the file.
    using TCorner = TTri32::TCorner;
    static const uint32_t K_genIdx = K_fullIdxEnd;

    // The triangles of one object drawn with one material. A part with
    // generated normals or texture coordinates is complete only at the end
    // of the file (a smoothing group may go on in later objects, and the
    // generated elements are numbered after the file's own).
    struct TPart {
        string m_sObj;
        Sp<TMtlItem> m_pMtl;
        std::vector<TTri32> m_tris;
        bool m_hasGen = false;
    };
    struct TSmoothKey {
        size_t m_vi;
        size_t m_group;
        bool operator==(const TSmoothKey& o) const { return m_vi == o.m_vi && m_group == o.m_group; }
    };
    struct TSmoothHash {
        size_t operator()(const TSmoothKey& k) const
        {
            // 64-bit multiplicative hash, folded so a 32-bit size_t keeps the high bits too.
            const uint64_t h = (uint64_t)k.m_vi * 0x9E3779B97F4A7C15ull ^ (uint64_t)k.m_group;
            return (size_t)(h ^ (h >> 32));
        }
    };

    // One line each, [p, e) after the keyword.
    void readElem(size_t lnCnt, TE_lineKey key, const char* p, const char* e); // "v", "vt", "vn"
    void readObjName(size_t lnCnt, const char* p, const char* e); // "o"
    void readMtlArg(size_t lnCnt, TE_lineKey key, const TToken& cmd, const char* p, const char* e); // "mtllib", "usemtl"
    void readVec(size_t lnCnt, const char* p, const char* e, float* d, size_t nMin, size_t nMax);
    void readFace(size_t lnCnt, const char* p, const char* e);
    // The common face, read as readFace would read it: three "v/t/n"
    // corners of indices from 1 that name elements read before. False
    // (nothing read) for any other line.
    bool readPlainTriangle(const char* p, const char* e);
    bool readCorner(size_t lnCnt, const TToken& t, TCorner& c);
    void useMtl(size_t lnCnt, const string& sName);
    void readSmooth(size_t lnCnt, const char* p, const char* e);
    void loadMtlLibs(const char* p, const char* e);
    // The normals of the corners of the face that have none.
    void addGenNormals(const TVec3& faceNrm);
    TPart& curPart();
    // The parts of the objects before the current one, in order, up to the
    // first that has generated elements: each becomes a model as soon as
    // its object ends, so that a reading that makes device meshes as it
    // goes (or a second thread) need not wait for the end of the file.
    void cutEndedParts();
    // Generated normals and texture coordinates into the working mesh,
    // then one model per part not cut yet.
    void finish();
    // Part i as a model; its triangles are dropped.
    void cutPart(size_t i);

    // "map_Kd" arguments: the options skipped, the texture for the rest.
    void readMapKd(size_t lnCnt, const char* p, const char* e, TMtlItem& item);

    bool m_isOK = true;
    bool m_hasWarnedLnPt = false;
    string m_sObj;
    Sp<TMtlItem> m_pUseMtl; // the material of the faces that follow
    Sp<TMtlItem> m_pDfltMtl; // what an undefined material name draws with
    size_t m_smoothGroup = 0;
    std::vector<TPart> m_parts;
    size_t m_objPartStart = 0; // first part of the current object
    size_t m_nPartsCut = 0;    // parts made models already, from the first
    size_t m_curPart = SIZE_MAX;
    std::vector<TVec3> m_genNormals; // summed, normalised at the end
    std::unordered_map<TSmoothKey, size_t, TSmoothHash> m_smoothSlots;
    // Working state of one face.
    std::vector<TCorner> m_corners;
    std::vector<TVec3> m_cornerPos;
    std::vector<CPolyTriangulator::TTri> m_tris;
    CPolyTriangulator m_triangulator;

    friend class CObjFullPipe;
};

} // namespace Vo3d
