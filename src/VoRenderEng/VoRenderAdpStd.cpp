// The standard render adapter: location table and uniform protocol.
#include "core/VoRenderAdpStd.h"

#include "VoGLState.h"

#include <GLES2/gl2.h>

#include <glm/gtc/type_ptr.hpp>

#include <cstring>

namespace Vo3d {

// Keeps the shader program, looks up the locations of its attributes and uniforms, and sends
// material, matrix, light and fog values there through the calling thread's VoGLState. loadShader
// has to succeed before any value goes out. The location table is one shared object that the mesh
// adapters made here read as well, so a shader loaded later also reaches meshes that already
// exist. The apply and set calls go through isProgramUsable before they send, because the tracker
// writes uniforms to whatever program is current. The create calls stamp new adapters with
// getGen().
VoRenderAdpStd::VoRenderAdpStd() : m_pShaderData(makeSp<TShaderData>()) {}

VoRenderAdpStd::~VoRenderAdpStd() {}

// m_pShader is replaced before the result is checked, so a failed load does not go back to the
// previous program. The table is refilled only on success, since locations belong to one linked
// program.
bool VoRenderAdpStd::loadShader(const string& sFileVert, const string& sFileFrag)
{
    // The new program is current once it linked; the old one, destroyed
    // here, only unbinds itself if it still was current.
    m_pShader = makeSp<VoShader>(sFileVert, sFileFrag);
    if (!m_pShader->isValid())
        return false;
    fillShaderData();
    return true;
}

// Writes into the existing table instead of making a new one, because mesh adapters hold weak
// references to this very object. A name the linked program does not use gets -1 from the GL; the
// tracker ignores such uniforms and the meshes skip such attributes.
void VoRenderAdpStd::fillShaderData()
{
    if (!m_pShader)
        return;
    const VoShader& sh = *m_pShader;
    TShaderData& d = *m_pShaderData;
    d.m_attrLoc.m_vert = sh.GetAttribLocation("a_vert");
    d.m_attrLoc.m_tex = sh.GetAttribLocation("a_texCo");
    d.m_attrLoc.m_norm = sh.GetAttribLocation("a_normal");

    d.m_unfmLoc_mtl.m_amb = sh.GetUniformLocation("u_material.amb");
    d.m_unfmLoc_mtl.m_dfs = sh.GetUniformLocation("u_material.dfs");
    d.m_unfmLoc_mtl.m_spc = sh.GetUniformLocation("u_material.spc");
    d.m_unfmLoc_mtl.m_ems = sh.GetUniformLocation("u_material.ems");
    d.m_unfmLoc_mtl.m_shns = sh.GetUniformLocation("u_material.shns");
    d.m_unfmLoc_mtl.m_alpha = sh.GetUniformLocation("u_material.alpha");

    d.m_unfmLoc_mat.m_proj = sh.GetUniformLocation("u_matProj");
    d.m_unfmLoc_mat.m_modelView = sh.GetUniformLocation("u_matModelView");
    d.m_unfmLoc_mat.m_norm = sh.GetUniformLocation("u_matNormal");

    d.m_unfmLoc_fog.m_start = sh.GetUniformLocation("u_fogPara.start");
    d.m_unfmLoc_fog.m_k_linear = sh.GetUniformLocation("u_fogPara.k_linear");
    d.m_unfmLoc_fog.m_k_exp = sh.GetUniformLocation("u_fogPara.k_exp");
    d.m_unfmLoc_fog.m_color = sh.GetUniformLocation("u_fogPara.color");

    for (int i = 0; i < TShaderData::K_MAX_LIGHTS; i++) {
        // The GL gives each member of an array of structs its own location, so it is asked for by
        // its full name: light 2 yields "u_lightAry[2].dir" and, for nested members,
        // "u_lightAry[2].mat.amb".
        const string sPre = "u_lightAry[" + v2s(i) + "].";
        TShaderData::TLightLoc& l = d.m_unfmLoc_lights[i];
        l.m_dir = sh.GetUniformLocation(sPre + "dir");
        l.m_pos = sh.GetUniformLocation(sPre + "pos");
        l.m_Kd2 = sh.GetUniformLocation(sPre + "Kd2");
        l.m_isPara = sh.GetUniformLocation(sPre + "isPara");
        l.m_cosConeAngle = sh.GetUniformLocation(sPre + "cosConeAngle");
        l.m_cosCutOff = sh.GetUniformLocation(sPre + "cosCutOff");
        l.m_mat.m_amb = sh.GetUniformLocation(sPre + "mat.amb");
        l.m_mat.m_dfs = sh.GetUniformLocation(sPre + "mat.dfs");
        l.m_mat.m_spc = sh.GetUniformLocation(sPre + "mat.spc");
        l.m_mat.m_ems = sh.GetUniformLocation(sPre + "mat.ems");
    }
    d.m_unfmLoc_lightNum = sh.GetUniformLocation("u_lightNum");
}

// Adapters created here start with the stamp of the shader, not with the present one, so they
// belong to the same GL generation as the program whose locations they use.
uint32_t VoRenderAdpStd::getGen() const { return m_pShader ? m_pShader->getGen() : TGLGenStamp::current(); }

// Gate for the uniform senders: false without a shader, with one whose GL objects are gone (this
// case also warns), or with one that did not link. On true the program is current, which the
// tracker's uniform calls and their per-program cache depend on.
bool VoRenderAdpStd::isProgramUsable(VoGLState& st) const
{
    if (!m_pShader)
        return false;
    if (!m_pShader->isLive()) {
        m_pShader->warnDead("VoRenderAdpStd uniforms");
        return false;
    }
    if (!m_pShader->isLinked())
        return false;
    st.useProgram(m_pShader->getProgram()); // nothing when it is current
    return true;
}

void VoRenderAdpStd::applyMaterial(const TMaterial& mat) const
{
    VoGLState& st = VoGLState::get();
    if (!isProgramUsable(st))
        return;
    const TShaderData::TMtlLoc& loc = m_pShaderData->m_unfmLoc_mtl;
    st.uniform4fv(loc.m_amb, glm::value_ptr(mat.m_amb));
    st.uniform4fv(loc.m_dfs, glm::value_ptr(mat.m_dfs));
    st.uniform4fv(loc.m_spc, glm::value_ptr(mat.m_spc));
    st.uniform4fv(loc.m_ems, glm::value_ptr(mat.m_ems));
    // m_shns goes out one higher than stored: 0 arrives as 1.0 and 31 as 32.0. Shader code reading
    // u_material.shns has to expect the shifted value.
    st.uniform1f(loc.m_shns, mat.m_shns + 1.0f);
    st.uniform1f(loc.m_alpha, mat.m_topAlpha);
}

void VoRenderAdpStd::applyMatrix(TRenderMatrix& rm)
{
    VoGLState& st = VoGLState::get();
    if (!isProgramUsable(st))
        return;
    // Vectors are columns, so the right-hand factor acts first: model, then view. Swapping the
    // factors gives a different matrix.
    const TMat4 matMV = rm.m_matView * rm.m_matModel;
    const TMat3& matN = normalMatrix(matMV);
    const TShaderData::TMatLoc& loc = m_pShaderData->m_unfmLoc_mat;
    st.uniformMatrix4fv(loc.m_proj, glm::value_ptr(rm.m_matProj));
    st.uniformMatrix4fv(loc.m_modelView, glm::value_ptr(matMV));
    st.uniformMatrix3fv(loc.m_norm, glm::value_ptr(matN));
}

// Inverse transpose of the upper 3 x 3 part, which keeps normals perpendicular to surfaces under
// uneven scaling: a scale of (2, 1, 1) gives the diagonal (0.5, 1, 1). One result is cached, so
// consecutive meshes that differ only in translation share one inversion. The returned reference
// points at m_normal and holds its value only until the next call.
const TMat3& VoRenderAdpStd::normalMatrix(const TMat4& mv)
{
    // glm indexes column first, so these four elements are the bottom row, which is (0, 0, 0, 1)
    // for an affine matrix.
    const bool isAffine = mv[0][3] == 0.0f && mv[1][3] == 0.0f && mv[2][3] == 0.0f && mv[3][3] == 1.0f;
    // m_normal is about to be overwritten with a result that m_normalKey does not describe.
    // Without clearing the flag, a later affine call with the old key would get this matrix back.
    if (!isAffine) { // a projective model matrix: nothing to share
        m_hasNormal = false;
        m_normal = TMat3(glm::transpose(glm::inverse(mv)));
        return m_normal;
    }
    // In the inverse of an affine matrix the translation only ever meets the
    // zeros of the last row, so leaving it out changes no bit of the 3 x 3
    // part; the key is compared bit for bit.
    const TMat3 key(mv);
    // Comparing bits errs on the side of recomputing: 0.0 and -0.0 count as different, which costs
    // an inversion but gives no wrong result.
    if (!m_hasNormal || std::memcmp(&key, &m_normalKey, sizeof key) != 0) {
        m_normal = TMat3(glm::transpose(glm::inverse(TMat4(key))));
        m_normalKey = key;
        m_hasNormal = true;
    }
    return m_normal;
}

// An index outside 0 to K_MAX_LIGHTS - 1 is ignored before the table is touched. Position and
// direction come from the parameters, the remaining values from the light itself.
void VoRenderAdpStd::setLight(const TLight& light, const TVec3& ecPos, const TVec3& ecDir, int lightIdx,
                              int totalLightNum) const
{
    if (lightIdx < 0 || lightIdx >= TShaderData::K_MAX_LIGHTS || !isProgramUsable(VoGLState::get()))
        return;
    const TShaderData::TLightLoc& loc = m_pShaderData->m_unfmLoc_lights[lightIdx];
    sendUniform(loc.m_dir, ecDir);
    sendUniform(loc.m_pos, ecPos);
    sendUniform(loc.m_Kd2, light.m_Kd2);
    // Converted to float on purpose: a plain bool would select the int overload, and the GL
    // refuses glUniform1i for a float uniform.
    sendUniform(loc.m_isPara, light.m_isPara ? 1.0f : 0.0f);
    sendUniform(loc.m_cosCutOff, light.m_cosCutOff);
    sendUniform(loc.m_cosConeAngle, light.m_cosConeAngle);
    sendUniform(loc.m_mat.m_amb, light.m_mat.m_amb);
    sendUniform(loc.m_mat.m_dfs, light.m_mat.m_dfs);
    sendUniform(loc.m_mat.m_spc, light.m_mat.m_spc);
    sendUniform(loc.m_mat.m_ems, light.m_mat.m_ems);
    // The count goes out with each accepted light, so the last call decides; callers pass the same
    // total for all lights of a frame.
    sendUniform(m_pShaderData->m_unfmLoc_lightNum, totalLightNum);
}

void VoRenderAdpStd::setFog(const TFogPara& para) const
{
    if (!isProgramUsable(VoGLState::get()))
        return;
    const TShaderData::TFogLoc& loc = m_pShaderData->m_unfmLoc_fog;
    sendUniform(loc.m_start, para.m_start);
    sendUniform(loc.m_k_linear, para.m_K_linear);
    sendUniform(loc.m_k_exp, para.m_K_exp);
    sendUniform(loc.m_color, para.m_color);
}

// An adapter comes back even if packing or upload did not happen; the constructor reports that
// through the adapter's own state, not through a null pointer.
Sp<CRenderAdp::CMeshAdp> VoRenderAdpStd::createMeshAdp(const TMeshData& rMshd) const
{
    Sp<CMeshAdpStd> p = makeSp<CMeshAdpStd>(rMshd, m_pShaderData, getGen());
    return p;
}

Sp<CRenderAdp::CMeshAdp> VoRenderAdpStd::createMeshAdpTris(const TMeshTris& tris) const
{
    return makeSp<CMeshAdpStd>(tris, m_pShaderData, getGen());
}

Sp<CRenderAdp::CDynMeshAdp> VoRenderAdpStd::createDynMeshAdp(const TDynMeshData& rMshd) const
{
    return makeSp<CDynMeshAdpStd>(rMshd, m_pShaderData, getGen());
}

Sp<CRenderAdp::CTexAdp> VoRenderAdpStd::createTextureAdp(const VoImg& rImg) const
{
    Sp<CTexAdpStd> p = makeSp<CTexAdpStd>(rImg, getGen());
    return p;
}

Sp<CRenderAdp::CTexAdp> VoRenderAdpStd::createTextureAdp(const string& sFile) const
{
    Sp<CTexAdpStd> p = makeSp<CTexAdpStd>(sFile, getGen());
    return p;
}

Sp<CRenderAdp::CTexAdp> VoRenderAdpStd::createTextureAdp(const string& sFile, const VoImg* pDecoded) const
{
    return makeSp<CTexAdpStd>(sFile, pDecoded, getGen());
}

Sp<CRenderAdp::CTexAdp> VoRenderAdpStd::createTargetTextureAdp(const TSize& size) const
{
    return makeSp<CTargetTexAdpStd>(size, getGen());
}

// Through the state tracker: a value the location already holds is not sent again.
void VoRenderAdpStd::sendUniform(T_glLocIdx loc, const TVec3& v) const
{
    VoGLState::get().uniform3f(loc, v.x, v.y, v.z);
}
void VoRenderAdpStd::sendUniform(T_glLocIdx loc, const TVec4& v) const
{
    VoGLState::get().uniform4f(loc, v.x, v.y, v.z, v.w);
}
void VoRenderAdpStd::sendUniform(T_glLocIdx loc, float d) const { VoGLState::get().uniform1f(loc, d); }
// The argument's C++ type picks the GL call, so it has to agree with the uniform's type in the
// shader: the light count stays an int.
void VoRenderAdpStd::sendUniform(T_glLocIdx loc, int d) const { VoGLState::get().uniform1i(loc, d); }

} // namespace Vo3d
