// The standard OpenGL ES 2.0 render adapter: one GLSL program, its location
// table, and the mesh and texture adapters built on it.
#pragma once

#include "../VoRenderAdp.h"
#include "VoGLGen.h"

#include <cstdint>
#include <memory>

namespace Vo3d {

// The library's GL state tracker (internal).
class VoGLState;

//--------------------------------------------------------------------------
// One GLSL program built from a vertex and a fragment shader file.
//
// Valid once both files were read and the program was built, even when it
// failed to compile or link (the log tells); isLinked() says whether it can
// be used. A program that did not link is never made current and answers
// -1 to every lookup without asking the GL, so it raises no GL error.
// Destruction deletes the program and its shaders and makes program 0
// current only if this program was the current one. A second successful
// loadFile replaces the program (the old objects are deleted); a failed one
// keeps it.
//
// The program belongs to the GL context generation it was made in
// (TGLGenStamp): made while no engine runs it builds nothing (invalid, one
// warning); once that generation has ended it makes no GL call at all.
//--------------------------------------------------------------------------
class VOENG_API VoShader : public TGLGenStamp {
public:
    VoShader(const string& sFileVert, const string& sFileFrag);
    virtual ~VoShader();
    virtual bool isValid() const { return m_isValid; }
    bool isLinked() const { return m_isLinked; }

    bool loadFile(const string& sFileVert, const string& sFileFrag);
    int GetAttribLocation(string sName) const;
    int GetUniformLocation(string sName) const;
    void bindShader() const;
    void unbindShader() const;
    unsigned int getProgram() const { return (unsigned int)m_uProgram; }

protected:
    void buildShader();
    void compileShader();
    // Deletes the program and shaders (unbinding the program if current).
    void releaseGL() override;

    bool m_isValid = false;
    bool m_isLinked = false;
    int m_uVertexShader = 0;
    int m_uFragmentShader = 0;
    int m_uProgram = 0;
    string mVertexShaderStr;
    string mFragmentShaderStr;
};
typedef Sp<VoShader> TShaderSp;

//--------------------------------------------------------------------------
// Locations of every attribute and uniform of the program.
//--------------------------------------------------------------------------
typedef int32_t T_glLocIdx;

struct VOENG_API TShaderData {
    static constexpr T_glLocIdx K_invld = -1;
    static constexpr int K_MAX_LIGHTS = 16;

    struct TAttrLoc {
        T_glLocIdx m_vert = K_invld, m_norm = K_invld, m_tex = K_invld;
    } m_attrLoc;
    struct TMtlLoc {
        T_glLocIdx m_amb = K_invld, m_dfs = K_invld, m_spc = K_invld, m_ems = K_invld, m_shns = K_invld,
                   m_alpha = K_invld;
    } m_unfmLoc_mtl;
    struct TMatLoc {
        T_glLocIdx m_proj = K_invld, m_modelView = K_invld, m_norm = K_invld;
    } m_unfmLoc_mat;
    struct TFogLoc {
        T_glLocIdx m_start = K_invld, m_k_linear = K_invld, m_k_exp = K_invld, m_color = K_invld;
    } m_unfmLoc_fog;
    struct TLightLoc {
        T_glLocIdx m_pos = K_invld, m_dir = K_invld, m_Kd2 = K_invld, m_isPara = K_invld,
                   m_cosConeAngle = K_invld, m_cosCutOff = K_invld;
        struct TLightMatLoc {
            T_glLocIdx m_amb = K_invld, m_dfs = K_invld, m_spc = K_invld, m_ems = K_invld;
        } m_mat;
    } m_unfmLoc_lights[K_MAX_LIGHTS];
    T_glLocIdx m_unfmLoc_lightNum = K_invld;
};

//--------------------------------------------------------------------------
// The standard render adapter.
//
// applyMaterial, applyMatrix, setLight and setFog make no GL call unless the
// adapter's program linked (uniform calls without a usable current program
// are GL errors) and its GL context generation still runs. A second
// loadShader leaves the new program current.
//--------------------------------------------------------------------------
class VOENG_API VoRenderAdpStd : public CRenderAdp {
public:
    VoRenderAdpStd();
    void applyMaterial(const TMaterial& mat) const override;
    ~VoRenderAdpStd() override;
    Sp<CMeshAdp> createMeshAdp(const TMeshData& rMshd) const override;
    Sp<CMeshAdp> createMeshAdpTris(const TMeshTris& tris) const override;
    Sp<CDynMeshAdp> createDynMeshAdp(const TDynMeshData& rMshd) const override;
    Sp<CTexAdp> createTextureAdp(const VoImg& rImg) const override;
    Sp<CTexAdp> createTextureAdp(const string& sFile) const override;
    Sp<CTexAdp> createTextureAdp(const string& sFile, const VoImg* pDecoded) const override;
    Sp<CTexAdp> createTargetTextureAdp(const TSize& size) const override;
    void setLight(const TLight& light, const TVec3& ecPos, const TVec3& ecDir, int lightIdx,
                  int totalLightNum) const override;
    void setFog(const TFogPara& para) const override;
    void applyMatrix(TRenderMatrix& rm) override;

    bool loadShader(const string& sFileVert, const string& sFileFrag);
    const TShaderData& getShaderData() const { return *m_pShaderData; }
    TShaderSp getShader() const { return m_pShader; }
    // The GL context generation of the objects this adapter makes: its
    // program's, or the current one while it has none.
    uint32_t getGen() const;
    // The location table, shared with the meshes this adapter draws.
    Sp<const TShaderData> shareShaderData() const { return m_pShaderData; }

    void sendUniform(T_glLocIdx loc, const TVec3& v) const;
    void sendUniform(T_glLocIdx loc, const TVec4& v) const;
    void sendUniform(T_glLocIdx loc, float d) const;
    void sendUniform(T_glLocIdx loc, int d) const;

protected:
    void fillShaderData();

    TShaderSp m_pShader;
    // Shared with the mesh adapters made here, which hold it weakly: once this
    // adapter is gone they stop drawing instead of reading a dead table.
    Sp<TShaderData> m_pShaderData;

private:
    // A linked program of the running GL context generation (warns once per
    // program when its generation has ended).
    bool isProgramUsable(VoGLState& st) const;
    // The normal matrix (inverse transpose) of an affine model-view matrix.
    // Its translation takes no part in it, so the last result is reused
    // while objects share their rotation and scale (unturned objects,
    // objects turned alike): the same bits as computing it again.
    const TMat3& normalMatrix(const TMat4& mv);

    TMat3 m_normalKey = TMat3(0.0f); // the rotation and scale part m_normal belongs to
    TMat3 m_normal = TMat3(0.0f);
    bool m_hasNormal = false;
};

//--------------------------------------------------------------------------
// The standard mesh adapter: interleaved vertex records (32 bytes: position,
// texture coordinate, normal) and an index buffer on the device. Every face
// corner is a vertex of its own, so triangle i uses vertices 3i..3i+2.
//
// Index width: meshes of up to K_maxTrian16 triangles (65,535 vertices) use
// 16-bit indices. Larger meshes use 32-bit indices when the driver offers
// GL_OES_element_index_uint (and setIdx32Allowed has not turned them off);
// otherwise they are split into batches of K_maxTrian16 triangles, each with
// a vertex and an index buffer of its own.
//
// The adapter holds the location table of the render adapter that made it
// weakly: once that adapter is gone (engine released or restarted) render()
// draws nothing. It also draws nothing when the table has none of the three
// attributes (a program that failed to link), and it skips the set-up of an
// attribute the program lacks, so no call raises a GL error.
//
// Made while no engine runs it uploads nothing; once its GL context
// generation has ended it makes no GL call (TGLGenStamp).
//
// Made while the render engine restores lost objects (setAutoRestore), it
// keeps its packed vertex records (32 bytes per face corner, plus the index
// array: 2 bytes per corner, up to one batch, or 4 with 32-bit indices).
// Drawn in a later generation it then uploads them again under the current
// render adapter and draws.
//--------------------------------------------------------------------------
class VOENG_API CMeshAdpStd : public CRenderAdp::CMeshAdp, public TGLGenStamp {
public:
    struct TVertTN {
        float vx, vy, vz; // position
        float tx, ty;     // texture coordinate
        float nx, ny, nz; // normal
    };
    struct TTrianIdx {
        uint16_t idx[3] = {0, 0, 0};
    };
    static constexpr size_t K_maxTrian16 = 21845; // 65,535 vertices

    // GPU-ready form of a mesh, made without any GL call (packMesh).
    struct TPacked {
        std::unique_ptr<TVertTN[]> m_pVerts; // 3 per triangle
        size_t m_vertNum = 0;
        size_t m_trianNum = 0;
        // Either 16-bit indices (covering one batch, shared by every batch)
        // or 32-bit indices for the whole mesh.
        std::unique_ptr<uint16_t[]> m_pIdx16;
        std::unique_ptr<uint32_t[]> m_pIdx32;
        size_t m_idxNum = 0;
        size_t m_batchTrian = 0; // triangles per batch (the last may hold fewer)

        bool isIdx32() const { return m_pIdx32 != nullptr; }
        size_t batchNum() const;
        size_t vertBytes() const { return m_vertNum * sizeof(TVertTN); }
        size_t idxBytes() const { return m_idxNum * (isIdx32() ? 4 : 2); }
    };

    // Packs rMeshData in one pass: a vertex record per face corner (missing
    // positions, texture coordinates or normals read as zeros) and the index
    // array. canIdx32 allows 32-bit indices for meshes above K_maxTrian16.
    // False (out emptied) if the memory cannot be had.
    static bool packMesh(const TMeshData& rMeshData, bool canIdx32, TPacked& out);
    // The same for triangles indexing another record's arrays: the records
    // are those of packMesh(compact record of tris).
    static bool packMesh(const TMeshTris& tris, bool canIdx32, TPacked& out);

    // gen: the GL context generation the mesh belongs to (that of the render
    // adapter making it; see VoGLGen.h).
    CMeshAdpStd(const TMeshData& rMeshData, const Sp<const TShaderData>& pShdrDt,
                uint32_t gen = TGLGenStamp::current());
    CMeshAdpStd(const TMeshTris& tris, const Sp<const TShaderData>& pShdrDt, uint32_t gen = TGLGenStamp::current());
    ~CMeshAdpStd() override;
    void render() const override;

    const string& getName() const { return m_sName; }
    bool isValid() const { return m_isValid; }
    size_t getVertNum() const { return m_vboPntNum; }
    size_t getTrianNum() const { return m_vboTrianIdxNum; }
    size_t getBatchNum() const { return m_batches.size(); }
    bool isIdx32() const { return m_isIdx32; }
    // Live, or made live again from the kept records (GL thread only).
    bool restoreIfLost() const;
    // Bytes kept for a restore (0 when none is kept).
    size_t keptBytes() const;

    // Test switch: false makes large meshes split even when the driver offers
    // 32-bit indices. Process-wide; true by default.
    static void setIdx32Allowed(bool isAllowed);
    // Whether the current context offers GL_OES_element_index_uint.
    static bool hasIdx32Ext();
    // Whether meshes may use 32-bit indices: offered and allowed.
    static bool canIdx32();
    // Points the program's attributes (those it has) into the bound array
    // buffer of TVertTN records (st: the calling thread's GL state).
    static void setVertAttribs(VoGLState& st, const TShaderData::TAttrLoc& loc);

protected:
    struct TBatch {
        unsigned int m_vboBufGLidx = 0;
        unsigned int m_vboTrianBufGLidx = 0;
        size_t m_trianNum = 0;
    };
    // Packs (pack(canIdx32, out)), uploads and keeps the records of a mesh
    // of trianNum triangles.
    void make(size_t trianNum, const std::function<bool(bool, TPacked&)>& pack);
    bool sendBufToGL(const TPacked& packed);
    void releaseGL() override;
    void drawBatch(const TBatch& b, const TShaderData::TAttrLoc& loc) const;
    // Uploads the kept records in the running generation.
    bool restoreGL();
    // Takes over packed when the render engine asks for restores.
    void keepPacked(TPacked& packed);

    string m_sName;
    string m_errMsg;
    std::weak_ptr<const TShaderData> m_pShaderData;
    size_t m_vboPntNum = 0;
    size_t m_vboTrianIdxNum = 0;
    std::vector<TBatch> m_batches;
    bool m_isIdx32 = false;
    bool m_isValid = false;
    std::unique_ptr<TPacked> m_pKept; // for a restore; empty unless asked for
};

//--------------------------------------------------------------------------
// The standard mesh adapter for moving vertices (skinned and morphed
// meshes): one TVertTN record per vertex in a GL_DYNAMIC_DRAW buffer and
// the triangles' indices. Meshes of up to 65,535 vertices, or any size
// with 32-bit indices (CMeshAdpStd::canIdx32), are one batch whose records are the
// vertices in order; larger meshes without it are cut into batches of at
// most 65,535 vertices each (a vertex shared across a cut is in both), and
// setVerts gathers each batch's records.
//
// The records are always kept (setVerts rewrites them), so after a context
// loss the mesh comes back at its next draw like a kept CMeshAdpStd when
// the render engine restores lost objects.
//--------------------------------------------------------------------------
class VOENG_API CDynMeshAdpStd : public CRenderAdp::CDynMeshAdp, public TGLGenStamp {
public:
    CDynMeshAdpStd(const TDynMeshData& rData, const Sp<const TShaderData>& pShdrDt,
                   uint32_t gen = TGLGenStamp::current());
    ~CDynMeshAdpStd() override;
    void render() const override;
    void setVerts(const TVec3* pPos, const TVec3* pNorm) override;
    size_t getVertNum() const override { return m_verts.size(); }

    size_t getBatchNum() const { return m_batches.size(); }
    bool isValid() const { return m_isValid; }
    // The positions of every triangle's corners, in the triangles' order,
    // as the device has them (for tests and tools).
    std::vector<TVec3> getCorners() const;

protected:
    struct TBatch {
        std::vector<uint32_t> m_vertMap; // the batch's vertices; empty: all, in order
        std::vector<uint16_t> m_idx16;   // indices into the batch's vertices (or m_idx32)
        std::vector<uint32_t> m_idx32;
        size_t m_vertNum = 0;
        unsigned int m_vbo = 0, m_ibo = 0;
    };
    void cutBatches(const std::vector<uint32_t>& idx, bool canIdx32);
    void sendToGL();
    void uploadVerts(TBatch& b, bool isNew);
    void releaseGL() override;
    bool restoreIfLost() const;

    string m_sName;
    std::weak_ptr<const TShaderData> m_pShaderData;
    std::vector<CMeshAdpStd::TVertTN> m_verts;
    std::vector<CMeshAdpStd::TVertTN> m_scratch; // a batch's gathered records
    std::vector<TBatch> m_batches;
    bool m_isRestorable = false;
    bool m_isValid = false;
};

//--------------------------------------------------------------------------
// The standard texture adapter: an RGBA8 texture on unit 0.
//
// File-built adapters are valid when the file decoded (PVR files are
// refused); image-built ones when the upload succeeded. The texture name is
// deleted on destruction whenever one was generated.
//
// Wrap and filter modes are set at upload and when setTexRepeat or setWrap
// changes the wrap modes (at the next render), not on every bind. render() binds through
// the engine's GL state tracker, which skips the bind when the texture
// is already bound on the active unit; resetBindCache() makes it forget the
// bound textures.
//
// Made while no engine runs it loads and uploads nothing (invalid, one
// warning); once its GL context generation has ended it makes no GL call
// (TGLGenStamp).
//
// Made while the render engine restores lost objects (setAutoRestore), a
// texture keeps its source: a file texture its file name (the file is read
// and decoded again at the restore; a file gone by then logs the failed
// load and leaves the texture invalid), an image texture a copy of the
// pixels (4 bytes per pixel). Rendered in a later generation it then
// uploads again.
//--------------------------------------------------------------------------
class VOENG_API CTexAdpStd : public CRenderAdp::CTexAdp, public TGLGenStamp {
public:
    struct TMipMapData {
        BinBuf m_buf; // 4 bytes per pixel, rows as the image stores them
        TSize m_size;
        int m_level = 0;
        TMipMapData(const TSize& size, const BinBuf& buf) : m_buf(buf), m_size(size), m_level(0) {}
    };

    // gen: the GL context generation the texture belongs to (that of the
    // render adapter making it; see VoGLGen.h).
    explicit CTexAdpStd(const string& fname, uint32_t gen = TGLGenStamp::current());
    explicit CTexAdpStd(const VoImg& img, uint32_t gen = TGLGenStamp::current());
    // The texture of the image file fname, from its picture decoded earlier
    // (null: it did not decode): the same texture, name and log line as
    // CTexAdpStd(fname), without reading the file.
    CTexAdpStd(const string& fname, const VoImg* pDecoded, uint32_t gen = TGLGenStamp::current());
    ~CTexAdpStd() override;
    void render() const override;
    void setTexRepeat(bool isRepeat);
    // Other values than the three wrap modes are ignored. A texture whose
    // size is not a power of two is clamped to its edges on devices that
    // cannot repeat such textures (no GL_OES_texture_npot), since there it
    // would sample black.
    void setWrap(unsigned wrapS, unsigned wrapT) override;

    bool isTexRepeat() const { return m_wrapS == K_repeat && m_wrapT == K_repeat; }
    unsigned int getTexId() const { return m_texId; }
    const string& getName() const { return m_sName; }
    TSize getSize() const { return m_size; }

    // Live, or made live again from the kept source (GL thread only).
    bool restoreIfLost() const;
    // Bytes kept for a restore (0 when none is kept).
    size_t keptBytes() const;

    // Forgets which texture render() bound last.
    static void resetBindCache();

protected:
    // For adapters that make their texture themselves, in generation gen.
    explicit CTexAdpStd(uint32_t gen) : TGLGenStamp(gen) {}
    bool loadFile(const string& fname);
    // Uploads what was loaded from fname (isOk), or logs that it failed.
    bool finishLoad(const string& fname, bool isOk);
    bool loadFilePVR(const string& fname);
    bool loadFileOther(const string& fname);
    void importFromBuf(const TSize& size, const BinBuf& buf);
    unsigned int genTexId();
    bool putTexIntoGL();
    bool putIntoGL(const TMipMapData& rData);
    bool putIntoGL(const TSize& size, const BinBuf& buf);
    // A new device texture with img's pixels (no copy kept).
    bool uploadImage(const VoImg& img);
    bool putIntoGL_Compressed(const TMipMapData& rData);
    void applyParams() const;
    void releaseGL() override;
    // Remembers the source for a restore when the render engine asks for it
    // (markRestorable: only that it may be restored; true when so).
    bool markRestorable();
    void keepFile(const string& fname);
    void keepImage(const VoImg& img);
    // Makes the GL objects again in the running generation (names of the
    // lost context already forgotten); sets the validity.
    virtual void remakeGL();

    string m_sName;
    TSize m_size;
    unsigned int m_texId = 0;
    int m_PVR_format = 0;
    bool m_isTexPVR = false;
    bool m_isTexMipMap = false;
    static constexpr unsigned K_repeat = 0x2901; // GL_REPEAT
    unsigned m_wrapS = K_repeat, m_wrapT = K_repeat;
    mutable bool m_isParamDirty = false; // wrap mode changed since it was set
    SpAry<TMipMapData> m_aryMipData;
    bool m_isRestorable = false;
    string m_sKeptFile;
    std::unique_ptr<VoImg> m_pKeptImg;
};

//--------------------------------------------------------------------------
// A texture a scene draws into: an RGBA8 texture of the given size (clamp to
// edge, no mipmaps, linear filtering, so any size is legal under OpenGL ES
// 2.0) attached to a framebuffer object with a 16-bit depth renderbuffer.
//
// Sizes are truncated to whole pixels. A size outside 1..the driver's
// largest texture and renderbuffer size makes no GL object; a framebuffer
// the driver reports incomplete is deleted again. Both log an error and
// leave the adapter invalid (isValid() false), and such a target is never
// bound. The framebuffer, renderbuffer and texture are deleted by the
// destructor.
//
// Like every device object it belongs to one GL context generation
// (TGLGenStamp): made while no engine runs it makes nothing (one warning);
// kept past the end of its generation it is neither bound as a framebuffer
// nor as a texture, and its destruction deletes nothing. Made while the
// render engine restores lost objects it keeps only its size and comes back
// empty, at its first bind in a later generation (as a framebuffer or as a
// texture): the scene drawing into it fills it again.
//--------------------------------------------------------------------------
class VOENG_API CTargetTexAdpStd : public CTexAdpStd {
public:
    explicit CTargetTexAdpStd(const TSize& size, uint32_t gen = TGLGenStamp::current());
    ~CTargetTexAdpStd() override;
    bool isValid() const { return m_isValid; }
    unsigned int getFramebuffer() const { return m_fbo; }
    unsigned int getRenderbuffer() const { return m_depthRb; }
    int width() const { return m_w; }
    int height() const { return m_h; }

protected:
    // Deletes the framebuffer, the renderbuffer and the texture.
    void releaseGL() override;
    void remakeGL() override;

private:
    bool makeGL();

    int m_w = 0;
    int m_h = 0;
    unsigned int m_fbo = 0;
    unsigned int m_depthRb = 0;
};

} // namespace Vo3d
