// The standard OpenGL ES 2.0 render adapter: one GLSL program, its location
// table, and the mesh and texture adapters built on it.
#pragma once

#include "../VoRenderAdp.h"

#include <cstdint>

namespace Vo3d {

//--------------------------------------------------------------------------
// One GLSL program built from a vertex and a fragment shader file.
//--------------------------------------------------------------------------
class VoShader {
public:
    VoShader(const string& sFileVert, const string& sFileFrag);
    virtual ~VoShader();
    virtual bool isValid() const { return m_isValid; }

    bool loadFile(const string& sFileVert, const string& sFileFrag);
    int GetAttribLocation(string sName) const;
    int GetUniformLocation(string sName) const;
    void bindShader() const;
    void unbindShader() const;
    unsigned int getProgram() const { return (unsigned int)m_uProgram; }

protected:
    void buildShader();
    void compileShader();

    bool m_isValid = false;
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

struct TShaderData {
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
//--------------------------------------------------------------------------
class VoRenderAdpStd : public CRenderAdp {
public:
    VoRenderAdpStd();
    void applyMaterial(const TMaterial& mat) const override;
    ~VoRenderAdpStd() override;
    Sp<CMeshAdp> createMeshAdp(const TMeshData& rMshd) const override;
    Sp<CTexAdp> createTextureAdp(const VoImg& rImg) const override;
    Sp<CTexAdp> createTextureAdp(const string& sFile) const override;
    void setLight(const TLight& light, const TVec3& ecPos, const TVec3& ecDir, int lightIdx,
                  int totalLightNum) const override;
    void setFog(const TFogPara& para) const override;
    void applyMatrix(TRenderMatrix& rm) override;

    bool loadShader(const string& sFileVert, const string& sFileFrag);
    const TShaderData& getShaderData() const { return *m_pShaderData; }
    TShaderSp getShader() const { return m_pShader; }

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
};

} // namespace Vo3d
