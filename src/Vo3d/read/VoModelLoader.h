// The Wavefront OBJ and MTL reader behind VoModelFile::read (strict mode).
//
// A VoModelLoader lives for one reading and makes no device object and no
// GL call: it runs on any thread. It keeps every position, texture
// coordinate and normal of the file in one working mesh (OBJ indices are
// global to the file), with the faces read since the last cut, and cuts
// those into one compact sub-mesh per object: at each "o" line and at the
// end of the file. Each cut becomes a part (TPartRead): its mesh and the
// material current at the cut. MTL files named by "mtllib" lines fill the
// material table at once; their diffuse textures are decoded once per file
// name as written (see CTexDecoder for when).
//
// Accepted OBJ lines: v, vt, vn, f (triangles of "v/t/n" or "v//n" corners
// only), mtllib, usemtl, o; everything else is ignored. Errors are logged
// with "[Ln " and the line number; a line with too few tokens, a face with
// more than three corners or a corner with fewer than three parts stops the
// reading (false, parts cut before stay), a number that does not convert
// only makes the result false: the vector is stored with the components
// read before the failure, the failing one as the conversion left it (0, or
// +-FLT_MAX when out of range) and 0 for the rest ("vt": t then becomes 1).
// Numbers are read exactly as stream extraction reads them (see
// VoNumScan.h). Indices that refer to no element (0, negative, too large,
// not numeric) give zero vectors downstream.
//
// Reading with two threads (m_cfg.m_isThreaded): a worker thread reads and
// parses the lines in batches of m_cfg.m_batchLines lines, recording
// messages, "mtllib", "usemtl" and "o" lines with the place they occurred;
// the reading thread replays each batch in order: it appends the batch's
// elements and faces to the working mesh, logs the messages, reads the MTL
// files and cuts the parts. So every log line of the reading stays on the
// reading thread, in the same order as a one-thread reading, with the same
// parts and the same result. If the worker thread cannot be started, the
// file is read on the reading thread.
//
// Files are read once, in large blocks; only regular files are read (a
// folder, a device or a pipe counts as a file that cannot be opened). A
// file that opens but cannot be read to its end (an I/O error, a line too
// long for the memory there is) logs "Fail to read file [" + name + "]" and
// stops the reading there (false).
#pragma once

#include "VoModelLoaderText.h"
#include "VoModelRead.h"

#include <Vo3d.h>

#include <functional>
#include <memory>
#include <vector>

namespace Vo3d {

class CObjDirectSink;
class CObjReplay;
class CReadProgress;
class CTexDecoder;

class VoModelLoader {
public:
    struct TModelInfo {
        size_t m_N_face = 0; // faces taken into parts so far
    };
    using TMtlItem = TMtlRead;

    struct TCfg {
        // Parse with a worker thread (see above; the full reader's: see
        // VoModelLoaderFull.h).
        bool m_isThreaded = false;
        // Lines per batch of the worker thread.
        size_t m_batchLines = 16384;
        // Threads of their own that decode texture pictures beside the
        // reading; 0: each is decoded where its name is read.
        int m_decodeThreads = 0;
    } m_cfg;

    VoModelLoader();
    virtual ~VoModelLoader();
    VoModelLoader(const VoModelLoader&) = delete;
    VoModelLoader& operator=(const VoModelLoader&) = delete;

    // Sets the folder of sFile as the prefix of every file the OBJ and MTL
    // files name, then reads the OBJ file and waits for its textures.
    virtual bool readFile(const string& sFile);
    // OBJ or MTL text already in memory, read as a file is (names resolve
    // against m_sPath; textures are decoded before it returns).
    bool readObj(const char* pText, size_t nText);
    bool readMtl(const char* pText, size_t nText);
    // An MTL file (full path) into m_mtlLib; false only when it cannot be
    // opened or read.
    bool loadFileMtl(const string& sFile);

    // The parts cut so far, in file order.
    const std::vector<TPartRead>& getModels() const { return m_models; }
    // The textures named, in the order their names were first read.
    const std::vector<Sp<TTexRead>>& getTextures() const { return m_texs; }
    const TModelInfo& getInfo() const { return m_info; }
    // Reports the OBJ text read and the pictures decoded (may be null).
    void setProgress(CReadProgress* p) { m_pProgress = p; }
    // Called at each cut with the working mesh, before its faces are
    // dropped, and the cut's compact sub-mesh (made for the call when the
    // part holds triangles into the file's arrays): for inspecting a reading.
    std::function<void(const TMeshData& working, const TMeshData& cut)> m_onCut;
    // When set, each part is handed over at its cut instead of kept in
    // getModels(), and its memory serves the next cut: a reading that makes
    // device meshes as it goes keeps no copy of the model.
    std::function<void(const TPartRead& part)> m_onPart;

    // The texture for the image file name as written, decoded from m_sPath
    // on first use and cached (also when it does not load).
    Sp<TTexRead> checkLoadTex(const string& sFile);

    string m_sPath;
    SpMap<TMtlItem> m_mtlLib;
    SpMap<TTexRead> m_texLib;
    // Every position, texture coordinate and normal of the file, and the
    // faces read since the last cut (earlier ones were cut into parts).
    VoMeshData m_meshData;
    // Faces of the file already cut into parts: the file's face index of
    // the first face in m_meshData.
    size_t m_subMeshFaceStart;

protected:
    bool loadFileObj(const string& sFile);
    // Makes room in the working mesh for a file of nBytes.
    void reserveFor(size_t nBytes);
    bool readObjLines(CLineReader& rd);
    // False (and a "[Ln " line) when paraNum < paraNumExp.
    bool chkParaNum(size_t lnCnt, size_t paraNum, size_t paraNumExp);
    // What "mtllib", "usemtl" and "o" lines ask for, acted on in file order
    // on the reading thread: read an MTL file from m_sPath; select a material
    // (an undefined name keeps the current one); cut, then name the next
    // object if sName is not empty.
    void objMtlLib(const string& sFile);
    void objUseMtl(const string& sName);
    void objObject(const string& sName);
    // Cuts the faces read since the last cut into a part and drops them
    // from the working mesh; nothing before the first face of the file.
    void createAddModel(const string& sName, const Sp<const TMtlItem>& pMtl);
    // A part of faceNum faces, its mesh set by fill (which finds the part
    // emptied, its name set); as createAddModel (nothing before the first
    // face of the file), from any faces.
    void addPart(const string& sName, const Sp<const TMtlItem>& pMtl, size_t faceNum,
                 const std::function<void(TPartRead&)>& fill);
    void reportCut(const TPartRead& part) const;

    bool readMtlLines(CLineReader& rd);
    // A "newmtl" line: a new material item named sName becomes current
    // (pMtl, pCurMat), stored in m_mtlLib unless the name is empty.
    void newMtl(const string& sName, Sp<TMtlItem>& pMtl, Sp<VoMaterial>& pCurMat);
    // The decoder of this reading, made on first use from m_cfg.
    CTexDecoder& texDecoder();
    // Waits until every texture named so far is decoded.
    void finishTextures();
    // Text in memory through readLines (bool(CLineReader&)), then the
    // textures it named.
    template <class FRead> bool readText(const char* pText, size_t nText, FRead readLines)
    {
        CLineReader rd(pText, nText);
        const bool isOK = readLines(rd);
        finishTextures();
        return isOK;
    }

    std::vector<TPartRead> m_models;
    TPartRead m_cutPart; // the part of the cut handed to m_onPart
    std::vector<Sp<TTexRead>> m_texs;
    TModelInfo m_info;
    // The material item and the object name current while reading lines.
    Sp<TMtlItem> m_pCurMtl;
    string m_sNameMesh;
    CReadProgress* m_pProgress = nullptr;
    std::unique_ptr<CTexDecoder> m_pTexDecoder;

    friend class CObjDirectSink;
    friend class CObjReplay;
    friend class CObjReadPipe;
};

} // namespace Vo3d
