// The render adapter interface of VoEng and the records that cross it.
//
// Scene code never calls the graphics API itself: it asks the render engine
// for the current CRenderAdp and hands it materials, lights, fog and matrices,
// and has it build device meshes (CMeshAdp) and textures (CTexAdp).
#pragma once

#include "ctl.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Vo3d {

using namespace ctl;

typedef glm::vec2 TVec2;
typedef glm::vec3 TVec3;
typedef glm::vec4 TVec4;
typedef glm::quat TQuat;
typedef glm::mat3 TMat3;
typedef glm::mat4 TMat4;
typedef TVec4 TColor; // red, green, blue, alpha in 0..1

// glm values are not initialised by their default constructors: every member
// of the engine initialises its vectors, matrices and quaternions explicitly.

//==========================================================================
// Triangle mesh record: separate position, texture-coordinate and normal
// arrays and faces whose corners index into them, counting from 0.
//==========================================================================

struct VOENG_API TMeshData {
    struct TFaceIdx {
        struct TVertIdx {
            size_t m_vi; // position index
            size_t m_ti; // texture-coordinate index
            size_t m_ni; // normal index
            TVertIdx() : m_vi(0), m_ti(0), m_ni(0) {}
            TVertIdx(size_t vi, size_t ti, size_t ni) : m_vi(vi), m_ti(ti), m_ni(ni) {}
        };
        // Corners 0..2 form the triangle; corner 3 is carried but never read.
        TVertIdx m_verts[4];
        const TVertIdx& corner(int k) const { return m_verts[k]; }

        // Splits this face, read as a quad laid out row by row (0-1 one edge,
        // 2-3 the opposite one), into two triangles along the diagonal 1-2.
        // Corner 3 of trn0 and trn1 is left as the caller set it.
        void triangulate(TFaceIdx& trn0, TFaceIdx& trn1, bool isWindingCCR) const;
    };

    string m_sName;
    SafeAry<TVec3> m_verts;
    SafeAry<TVec2> m_texCords;
    SafeAry<TVec3> m_normals;
    SafeAry<TFaceIdx> m_faces;

    void addVert(const TVec3& v);
    void addNorm(const TVec3& n);
    void addTexCo(const TVec2& t);
    void addTrian(const TFaceIdx& f);
    // Appends the two triangles of triangulate(); their corner 3 is (0,0,0).
    void addQuad(const TFaceIdx& f, bool isWindingCCR);
};

// A mesh given as triangles whose corners index, with 32-bit indices, the
// arrays of another record (m_src): a part of a model file, made without
// a compact copy of its own. A view for the length of one call; it draws
// as the compact record toMeshData makes would draw.
struct VOENG_API TMeshTris {
    struct TCorner {
        uint32_t m_vi; // position index
        uint32_t m_ti; // texture-coordinate index
        uint32_t m_ni; // normal index
    };
    struct TTri {
        typedef TMeshTris::TCorner TCorner;
        TCorner m_c[3];
        // As TMeshData::TFaceIdx::corner: code may read either layout.
        const TCorner& corner(int k) const { return m_c[k]; }
    };

    const string& m_sName;
    const TMeshData& m_src; // the arrays the corners index
    const std::vector<TTri>& m_tris;

    // Appends the triangles to out as a record of their own: the elements
    // they use, renumbered in order of first use.
    void toMeshData(TMeshData& out) const;
};

// A mesh whose vertices move (CRenderAdp::CDynMeshAdp): per vertex a
// position, a normal and a texture coordinate (m_tex may be empty: (0, 0)),
// and three indices per triangle (an index past the vertices reads as
// vertex 0).
struct VOENG_API TDynMeshData {
    string m_sName;
    std::vector<TVec3> m_pos;
    std::vector<TVec3> m_norm;
    std::vector<TVec2> m_tex;
    std::vector<uint32_t> m_idx;
};

//==========================================================================
// Render records
//==========================================================================

struct VOENG_API TMaterial {
    TColor m_amb;
    TColor m_dfs;
    TColor m_spc;
    TColor m_ems;
    float m_shns;
    float m_topAlpha;

    TMaterial();
    TMaterial(const TColor& c, float spcWeight, float ambWeight);
    virtual ~TMaterial() {}

    // Ambient, diffuse and specular become c; ambient is then scaled by
    // ambWeight and specular by spcWeight (all four components).
    void setColor(const TColor& c, float spcWeight, float ambWeight);
};

struct VOENG_API TLight {
    TMaterial m_mat;       // only the four colours are used
    bool m_isPara;         // parallel light; false for a positional spot light
    float m_cosConeAngle;  // cosine of the spot cone angle
    float m_cosCutOff;     // cosine of the spot cut-off angle
    float m_Kd2;           // distance attenuation coefficient
    TLight();
};

struct VOENG_API TFogPara {
    float m_start;
    float m_K_linear;
    float m_K_exp;
    TColor m_color;
    TFogPara();
};

//==========================================================================
// Render adapter interface
//==========================================================================

class VOENG_API CRenderAdp {
public:
    // A mesh on the graphics device.
    class CMeshAdp {
    public:
        virtual ~CMeshAdp() {}
        virtual void render() const {}
    };

    // A mesh whose vertices move from frame to frame (skinned and morphed
    // meshes): one vertex record per vertex, triangles indexing them, and
    // every position and normal replaced at once.
    class CDynMeshAdp : public CMeshAdp {
    public:
        // Replaces the positions and normals of all getVertNum() vertices.
        virtual void setVerts(const TVec3* pPos, const TVec3* pNorm) = 0;
        virtual size_t getVertNum() const = 0;
    };

    // A texture on the graphics device.
    class CTexAdp {
    public:
        virtual ~CTexAdp() {}
        virtual void render() const {}
        // Wrap modes along s and t as GL enums (GL_REPEAT, GL_CLAMP_TO_EDGE,
        // GL_MIRRORED_REPEAT); adapters without them ignore the call.
        virtual void setWrap(unsigned wrapS, unsigned wrapT)
        {
            (void)wrapS;
            (void)wrapT;
        }
        bool m_isRepeat = false;
        bool m_isValid = false;
    };

    struct TRenderMatrix {
        TMat4 m_matModel; // object to world
        TMat4 m_matView;  // world to eye
        TMat4 m_matProj;  // eye to clip
        TRenderMatrix() : m_matModel(1.0f), m_matView(1.0f), m_matProj(1.0f) {}
    };

    virtual void applyMaterial(const TMaterial& mat) const = 0;
    virtual ~CRenderAdp() {}
    virtual Sp<CMeshAdp> createMeshAdp(const TMeshData& rMshd) const = 0;
    // The mesh of triangles indexing another record's arrays. The default
    // makes the compact record (TMeshTris::toMeshData) and createMeshAdp.
    virtual Sp<CMeshAdp> createMeshAdpTris(const TMeshTris& tris) const;
    virtual Sp<CTexAdp> createTextureAdp(const VoImg& rImg) const = 0;
    virtual Sp<CTexAdp> createTextureAdp(const string& sFile) const = 0;
    // A mesh with moving vertices; adapters without them return null.
    virtual Sp<CDynMeshAdp> createDynMeshAdp(const TDynMeshData& rMshd) const
    {
        (void)rMshd;
        return nullptr;
    }
    // An empty texture that a scene can draw into (see VoScene::setTargetTexture);
    // adapters without render targets return null.
    virtual Sp<CTexAdp> createTargetTextureAdp(const TSize& size) const
    {
        (void)size;
        return nullptr;
    }
    virtual void setLight(const TLight& light, const TVec3& ecPos, const TVec3& ecDir, int lightIdx,
                          int totalLightNum) const = 0;
    virtual void setFog(const TFogPara& para) const = 0;
    virtual void applyMatrix(TRenderMatrix& rm) = 0;
    // The texture createTextureAdp(sFile) makes, from the file's picture
    // decoded earlier (pDecoded; null when it did not decode), so that files
    // can be read on another thread and only uploaded here. The default
    // uploads the picture, or reads the file again when there is none.
    virtual Sp<CTexAdp> createTextureAdp(const string& sFile, const VoImg* pDecoded) const
    {
        return pDecoded ? createTextureAdp(*pDecoded) : createTextureAdp(sFile);
    }
};

// Compressed PVR texture files ("pvr", "pvrtc", any case): the engine reads
// and uploads none of them.
inline bool isTexFilePVR(const string& sFile)
{
    const string sExt = s2lower(sFileExt(sFile));
    return sExt == "pvr" || sExt == "pvrtc";
}

} // namespace Vo3d
