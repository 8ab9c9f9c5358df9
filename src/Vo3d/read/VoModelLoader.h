// The Wavefront OBJ and MTL reader behind VoModel::loadFile.
//
// A VoModelLoader lives for one loadFile call. It keeps every position,
// texture coordinate and normal of the file in one working mesh (OBJ
// indices are global to the file), with the faces read since the last cut,
// and cuts those into one compact sub-mesh per object: at each "o" line and
// at the end of the file. Each cut becomes a
// model with a device mesh, the material current at the cut and its
// texture. MTL files named by "mtllib" lines fill the material table at
// once; their diffuse textures are loaded once per file name as written.
//
// Accepted OBJ lines: v, vt, vn, f (triangles of "v/t/n" or "v//n" corners
// only), mtllib, usemtl, o; everything else is ignored. Errors are logged
// with "[Ln " and the line number; a line with too few tokens, a face with
// more than three corners or a corner with fewer than three parts stops the
// reading (false, models cut before stay), a number that does not convert
// only makes the result false: the vector is stored with the components
// read before the failure, the failing one as the conversion left it (0, or
// +-FLT_MAX when out of range) and 0 for the rest ("vt": t then becomes 1).
// Numbers are read exactly as stream extraction reads them (see
// VoNumScan.h). Indices that refer to no element (0, negative, too large,
// not numeric) give zero vectors downstream.
//
// Reading with two threads (m_cfg.m_isThreaded, off unless VoEng's
// m_cfg.m_isLoadThreaded is set): a worker thread reads and parses the
// lines in batches of m_cfg.m_batchLines lines, recording messages, "mtllib",
// "usemtl" and "o" lines with the place they occurred; the calling thread
// replays each batch in order: it appends the batch's elements and faces to
// the working mesh, logs the messages, reads the MTL files, cuts the models
// and makes their device meshes and textures. So every GL call and every log
// line stays on the calling thread, in the same order as a one-thread
// reading, with the same models and the same result. If the worker thread
// cannot be started, the file is read on the calling thread.
//
// Files are read once, in large blocks; only regular files are read (a
// folder, a device or a pipe counts as a file that cannot be opened). A
// file that opens but cannot be read to its end (an I/O error, a line too
// long for the memory there is) logs "Fail to read file [" + name + "]" and
// stops the reading there (false).
#pragma once

#include <Vo3d.h>

namespace Vo3d {

class CLineReader;
class CObjDirectSink;
class CObjReplay;

class VoModelLoader {
public:
    struct TModelInfo {
        size_t m_N_face = 0; // faces taken into models so far
    };
    // What a "usemtl" line selects: a material and its diffuse texture.
    struct TMtlItem {
        Sp<const VoMaterial> m_pMat;
        Sp<const VoTexture> m_pTex;
        TMtlItem(); // a default material and the default white texture
    };

    struct TCfg {
        // Read with a worker thread (see above); the default comes from
        // VoEng's m_cfg.m_isLoadThreaded.
        bool m_isThreaded;
        // Lines per batch of the worker thread.
        size_t m_batchLines = 16384;
        TCfg();
    } m_cfg;

    VoModelLoader();
    virtual ~VoModelLoader() {}

    // Sets the folder of sFile as the prefix of every file the OBJ and MTL
    // files name, then reads the OBJ file.
    bool loadFile(const string& sFile);
    // The models made so far, in file order.
    const SpAry<const VoModel>& getModels() const { return m_models; }
    const TModelInfo& getInfo() const { return m_info; }

protected:
    bool loadFileObj(const string& sFile);
    // Makes room in the working mesh for a file of nBytes.
    void reserveFor(size_t nBytes);
    // Reads OBJ text already in memory, as loadFileObj reads a file.
    bool readObj(const char* pText, size_t nText);
    bool readObjLines(CLineReader& rd);
    // False (and a "[Ln " line) when paraNum < paraNumExp.
    bool chkParaNum(size_t lnCnt, size_t paraNum, size_t paraNumExp);
    // What "mtllib", "usemtl" and "o" lines ask for, acted on in file order
    // on the calling thread: read an MTL file from m_sPath; select a material
    // (an undefined name keeps the current one); cut, then name the next
    // object if sName is not empty.
    void objMtlLib(const string& sFile);
    void objUseMtl(const string& sName);
    void objObject(const string& sName);
    // Cuts the faces read since the last cut into a model and drops them
    // from the working mesh; nothing before the first face of the file.
    void createAddModel(const string& sName, const TMtlItem& mtl);
    // The device mesh of a cut. A subclass may build something else from
    // the sub-mesh (it is dropped after this call).
    virtual Sp<const VoMesh> createMesh(const TMeshData& mshd);

    // Reads an MTL file (full path) into m_mtlLib; false only when it
    // cannot be opened or read.
    bool loadFileMtl(const string& sFile);
    bool readMtl(const char* pText, size_t nText);
    bool readMtlLines(CLineReader& rd);
    // A "newmtl" line: a new material item named sName becomes current
    // (pMtl, pCurMat), stored in m_mtlLib unless the name is empty.
    void newMtl(const string& sName, Sp<TMtlItem>& pMtl, Sp<VoMaterial>& pCurMat);
    // The texture for the image file name as written, loaded from m_sPath
    // on first use and cached (also when it does not load).
    Sp<VoTexture> checkLoadTex(const string& sFile);

    SpAry<const VoModel> m_models;
    TModelInfo m_info;
    string m_sPath;
    SpMap<TMtlItem> m_mtlLib;
    SpMap<VoTexture> m_texLib;
    // Every position, texture coordinate and normal of the file, and the
    // faces read since the last cut (earlier ones were cut into models).
    VoMeshData m_meshData;
    // Faces of the file already cut into models: the file's face index of
    // the first face in m_meshData.
    size_t m_subMeshFaceStart;
    // The sub-mesh of the current cut (reused so that its memory is).
    VoMeshData m_subMesh;
    // The material item and the object name current while reading lines.
    Sp<TMtlItem> m_pCurMtl;
    string m_sNameMesh;

    friend class CObjDirectSink;
    friend class CObjReplay;
};

} // namespace Vo3d
