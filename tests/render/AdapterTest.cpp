// The standard render adapter: location table and uniforms, read back from
// the real driver; the call order where it is the behaviour.
#include "GLRecorder.h"
#include "RenderTestUtil.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

using namespace Vo3d;
using votest::GLRecording;

// Fixture for tests that load a shader pair into a VoRenderAdpStd and check what reached the
// driver. Values are read back from the linked program with uniform(), while call order and call
// counts come from a GLRecording opened around the calls of interest.
class AdapterTest : public rtest::GenTest {
protected:
    std::string vert() const { return shaderDir() + K_sFileVert; }
    std::string frag() const { return shaderDir() + K_sFileFrag; }

    // Reads the first n floats of one uniform from the adapter's program. It needs a loaded
    // shader, because getShader() is null before that. n must be the uniform's own element count
    // and at most 16, the size of the buffer.
    std::vector<float> uniform(const VoRenderAdpStd& a, T_glLocIdx loc, size_t n)
    {
        // GL writes nothing when the query fails, for instance on location -1. The -99 filler then
        // makes the comparison fail, where zeros could pass for a real value.
        std::vector<float> v(16, -99.0f);
        glGetUniformfv(a.getShader()->getProgram(), loc, v.data());
        v.resize(n);
        return v;
    }
    // Binary mode keeps the line ends as they are in the file. A file that cannot be opened gives
    // an empty string and no error here.
    static std::string readText(const std::string& sFile)
    {
        std::ifstream f(sFile, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    // Every location of the table, in table order.
    static std::vector<T_glLocIdx> allLocs(const TShaderData& d)
    {
        // 17 entries stand outside the light slots: 3 attributes, 6 material, 3 matrix, 4 fog and
        // the light count. Each light slot adds 10, so 16 slots give 17 + 160 = 177 locations, the
        // number the log counts below rely on.
        std::vector<T_glLocIdx> v = {d.m_attrLoc.m_vert, d.m_attrLoc.m_norm, d.m_attrLoc.m_tex,
                                     d.m_unfmLoc_mtl.m_amb, d.m_unfmLoc_mtl.m_dfs, d.m_unfmLoc_mtl.m_spc,
                                     d.m_unfmLoc_mtl.m_ems, d.m_unfmLoc_mtl.m_shns, d.m_unfmLoc_mtl.m_alpha,
                                     d.m_unfmLoc_mat.m_proj, d.m_unfmLoc_mat.m_modelView, d.m_unfmLoc_mat.m_norm,
                                     d.m_unfmLoc_fog.m_start, d.m_unfmLoc_fog.m_k_linear, d.m_unfmLoc_fog.m_k_exp,
                                     d.m_unfmLoc_fog.m_color, d.m_unfmLoc_lightNum};
        for (const auto& l : d.m_unfmLoc_lights)
            v.insert(v.end(), {l.m_pos, l.m_dir, l.m_Kd2, l.m_isPara, l.m_cosConeAngle, l.m_cosCutOff, l.m_mat.m_amb,
                               l.m_mat.m_dfs, l.m_mat.m_spc, l.m_mat.m_ems});
        return v;
    }
    static void expectMat(const std::vector<float>& got, const float* want, size_t n)
    {
        // A failed ASSERT leaves only this helper, not the calling test. It is here to keep the
        // loop from reading past the end of got.
        ASSERT_EQ(got.size(), n);
        for (size_t k = 0; k < n; k++)
            EXPECT_NEAR(got[k], want[k], 1e-5f) << "element " << k;
    }
};

// Before any loadShader the table holds K_invld throughout and there is no shader object. The
// apply and set calls must then return without touching GL, so a renderer may call them on an
// adapter that has loaded nothing.
TEST_F(AdapterTest, FreshAdapterHasNoLocationsAndMakesNoGLCalls)
{
    VoRenderAdpStd a;
    for (T_glLocIdx loc : allLocs(a.getShaderData()))
        EXPECT_EQ(loc, TShaderData::K_invld);
    EXPECT_EQ(a.getShader(), nullptr);
    GLRecording rec;
    a.applyMaterial(TMaterial());
    CRenderAdp::TRenderMatrix rm;
    a.applyMatrix(rm);
    a.setLight(TLight(), TVec3(0), TVec3(0, 0, -1), 0, 1);
    a.setFog(TFogPara());
    EXPECT_EQ(rec.calls().size(), 0u) << rec.dump();
}

TEST_F(AdapterTest, ReferenceShadersDeclareTheWholeInterface)
{
    votest::LogCapture cap;
    VoRenderAdpStd a;
    GLRecording rec;
    ASSERT_TRUE(a.loadShader(vert(), frag()));
    rec.stop();
    EXPECT_TRUE(a.getShader()->isLinked()) << cap.text();
    EXPECT_FALSE(cap.has("Location not found")) << cap.text();
    EXPECT_FALSE(cap.has("ERROR")) << cap.text();
    // A linker may drop a uniform that is declared but does not affect the output, and its
    // location is then -1. This check therefore asks that the reference shaders really use every
    // entry, not just declare it.
    for (T_glLocIdx loc : allLocs(a.getShaderData()))
        EXPECT_GE(loc, 0);

    // The lookups, in order: 3 attributes, then 174 uniforms.
    std::vector<std::string> want = {"a_vert", "a_texCo", "a_normal", "u_material.amb", "u_material.dfs",
                                     "u_material.spc", "u_material.ems", "u_material.shns", "u_material.alpha",
                                     "u_matProj", "u_matModelView", "u_matNormal", "u_fogPara.start",
                                     "u_fogPara.k_linear", "u_fogPara.k_exp", "u_fogPara.color"};
    for (int i = 0; i < 16; i++)
        for (const char* m : {"dir", "pos", "Kd2", "isPara", "cosConeAngle", "cosCutOff", "mat.amb", "mat.dfs",
                              "mat.spc", "mat.ems"})
            want.push_back("u_lightAry[" + std::to_string(i) + "]." + m);
    // The list adds up as 16 names before the lights (3 attributes and 13 uniforms), 16 * 10 for
    // the lights and this last one: 177 lookups, of which 174 are uniforms. The order is that of
    // the lookups, which differs from allLocs(): here "dir" comes before "pos".
    want.push_back("u_lightNum");
    std::vector<std::string> got;
    // Loading makes other GL calls as well, so only the two kinds of lookup are kept for the
    // comparison.
    for (const votest::GLCall& c : rec.calls())
        if (c.name == "glGetAttribLocation" || c.name == "glGetUniformLocation")
            got.push_back(c.text);
    EXPECT_EQ(got, want);
    EXPECT_EQ(rec.count("glGetAttribLocation"), 3u);
    EXPECT_EQ(rec.count("glGetUniformLocation"), 174u);
}

TEST_F(AdapterTest, MaterialUniforms)
{
    VoRenderAdpStd a;
    ASSERT_TRUE(a.loadShader(vert(), frag()));
    const auto& loc = a.getShaderData().m_unfmLoc_mtl;
    a.applyMaterial(TMaterial());
    // The shininess sent is the material's value plus one, as the second material below shows: 3.5
    // arrives as 4.5.
    EXPECT_EQ(uniform(a, loc.m_shns, 1), (std::vector<float>{11.0f}));
    EXPECT_EQ(uniform(a, loc.m_alpha, 1), (std::vector<float>{1.0f}));
    EXPECT_EQ(uniform(a, loc.m_amb, 4), (std::vector<float>{0.9f, 0.9f, 0.9f, 1.0f}));

    // The second argument scales the colour into the specular part and the third into the ambient
    // part, alpha included: 0.2 * 0.5 = 0.1 and 0.2 * 0.25 = 0.05. Both factors are powers of two,
    // so the products are exact and the float vectors can be compared with ==.
    TMaterial m(TColor(0.2f, 0.4f, 0.6f, 0.8f), 0.5f, 0.25f);
    m.m_ems = TColor(0.1f, 0.2f, 0.3f, 0.4f);
    m.m_shns = 3.5f;
    m.m_topAlpha = 0.3f;
    GLRecording rec;
    a.applyMaterial(m);
    // Four colours, then shininess and alpha as single floats. The recorder sees only this second
    // applyMaterial, since it starts after the first.
    EXPECT_EQ(rec.names(), (std::vector<std::string>{"glUniform4fv", "glUniform4fv", "glUniform4fv", "glUniform4fv",
                                                     "glUniform1f", "glUniform1f"}));
    EXPECT_EQ(uniform(a, loc.m_amb, 4), (std::vector<float>{0.05f, 0.1f, 0.15f, 0.2f}));
    EXPECT_EQ(uniform(a, loc.m_dfs, 4), (std::vector<float>{0.2f, 0.4f, 0.6f, 0.8f}));
    EXPECT_EQ(uniform(a, loc.m_spc, 4), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(uniform(a, loc.m_ems, 4), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(uniform(a, loc.m_shns, 1), (std::vector<float>{4.5f}));
    EXPECT_EQ(uniform(a, loc.m_alpha, 1), (std::vector<float>{0.3f}));
}

TEST_F(AdapterTest, MatrixUniforms)
{
    VoRenderAdpStd a;
    ASSERT_TRUE(a.loadShader(vert(), frag()));
    const auto& loc = a.getShaderData().m_unfmLoc_mat;
    const TMat4 I(1.0f);
    const TMat3 I3(1.0f);

    CRenderAdp::TRenderMatrix rm;
    // A default TRenderMatrix must act as identity for model, view and projection, which gives an
    // identity normal matrix too.
    a.applyMatrix(rm);
    expectMat(uniform(a, loc.m_proj, 16), &I[0][0], 16);
    expectMat(uniform(a, loc.m_modelView, 16), &I[0][0], 16);
    expectMat(uniform(a, loc.m_norm, 9), &I3[0][0], 9);

    rm.m_matModel = glm::translate(I, TVec3(1, 2, 3));
    a.applyMatrix(rm);
    expectMat(uniform(a, loc.m_modelView, 16), &rm.m_matModel[0][0], 16);
    // Moving an object does not turn its normals, so the translation shows in the model-view
    // matrix only.
    expectMat(uniform(a, loc.m_norm, 9), &I3[0][0], 9);

    rm.m_matModel = glm::scale(I, TVec3(2, 2, 2));
    a.applyMatrix(rm);
    // The inverse transpose of a uniform scale by 2 is a scale by 1/2. The normal matrix is sent
    // without being normalised, so the length of the normals is left to the shader.
    const TMat3 half(0.5f);
    expectMat(uniform(a, loc.m_norm, 9), &half[0][0], 9);

    // View on the left: MV = view * model; the projection passes unchanged.
    rm.m_matModel = glm::rotate(I, 0.7f, TVec3(0, 1, 0));
    rm.m_matView = glm::translate(I, TVec3(0, 0, -5));
    rm.m_matProj = glm::frustum(-1.0f, 1.0f, -1.0f, 1.0f, 1.0f, 10.0f);
    // The copy shows that applyMatrix leaves the caller's model and view matrices as they were. A
    // renderer can thus keep one TRenderMatrix and change only the model between objects.
    const CRenderAdp::TRenderMatrix before = rm;
    a.applyMatrix(rm);
    const TMat4 mv = rm.m_matView * rm.m_matModel;
    const TMat3 n = TMat3(glm::transpose(glm::inverse(mv)));
    expectMat(uniform(a, loc.m_modelView, 16), &mv[0][0], 16);
    expectMat(uniform(a, loc.m_norm, 9), &n[0][0], 9);
    expectMat(uniform(a, loc.m_proj, 16), &rm.m_matProj[0][0], 16);
    EXPECT_EQ(rm.m_matModel, before.m_matModel);
    EXPECT_EQ(rm.m_matView, before.m_matView);
}

// The normal matrix sent is, bit for bit, the inverse transpose of the whole
// model-view matrix, whether the adapter computes it or reuses the last one
// (objects turned and scaled alike, each elsewhere; a projective matrix).
TEST_F(AdapterTest, NormalMatrixIsTheFullInverseTranspose)
{
    VoRenderAdpStd a;
    ASSERT_TRUE(a.loadShader(vert(), frag()));
    const T_glLocIdx locN = a.getShaderData().m_unfmLoc_mat.m_norm;
    const TMat4 I(1.0f);
    // Rotation with unequal scales makes the inverse transpose differ clearly from the matrix
    // itself, so sending the plain 3x3 part would be noticed.
    const TMat4 turned = glm::rotate(I, 0.5f, glm::normalize(TVec3(1, 1, 0))) * glm::scale(I, TVec3(0.3f, 2.0f, 7.0f));
    // glm indexes by column first, so this sets the bottom row to (0.25, 0, 0, 1). While that row
    // is (0, 0, 0, 1), the normal matrix depends on the upper 3x3 part of the model-view matrix
    // alone, and objects that differ only in place can share it. Here inverting just that 3x3 part
    // would give a wrong result, so any reuse has to take the bottom row into account.
    TMat4 projective = turned;
    projective[0][3] = 0.25f;
    const TMat4 models[] = {
        turned,
        glm::translate(I, TVec3(1e6f, -3.0f, 0.001f)) * turned, // same turn, elsewhere: reused
        glm::translate(I, TVec3(-7.5f, 2.0f, -1e-3f)) * turned,
        glm::rotate(I, 1.3f, TVec3(0, 0, 1)),                    // another turn
        glm::translate(I, TVec3(4.0f, 5.0f, 6.0f)) * turned,     // the first again
        projective,
        glm::translate(I, TVec3(0.5f, 0.5f, 0.5f)) * turned,
    };
    CRenderAdp::TRenderMatrix rm;
    rm.m_matView = glm::lookAt(TVec3(1.0f, 2.0f, 9.0f), TVec3(0.0f), TVec3(0.0f, 1.0f, 0.0f));
    // One adapter takes all the models in turn, because reuse depends on what was sent before. The
    // sequence has hits, a change of turn, a return to the first turn, and an affine model right
    // after the projective one.
    for (size_t i = 0; i < sizeof models / sizeof models[0]; i++) {
        SCOPED_TRACE("model " + std::to_string(i));
        rm.m_matModel = models[i];
        a.applyMatrix(rm);
        const TMat3 want = TMat3(glm::transpose(glm::inverse(rm.m_matView * rm.m_matModel)));
        const std::vector<float> got = uniform(a, locN, 9);
        // Bytes are compared, without tolerance: even 0 against -0 would fail. A change to the
        // order of the arithmetic in applyMatrix can break this test though the result is
        // numerically as good.
        EXPECT_EQ(std::memcmp(got.data(), &want[0][0], sizeof want), 0);
    }
}

TEST_F(AdapterTest, SpotLightUniformsInOrder)
{
    VoRenderAdpStd a;
    ASSERT_TRUE(a.loadShader(vert(), frag()));
    TLight l;
    l.m_isPara = false;
    l.m_Kd2 = 0.1f;
    l.m_cosConeAngle = 0.866025f;
    l.m_cosCutOff = 0.707107f;
    l.m_mat.m_ems = TColor(0.5f, 0.25f, 0.125f, 1.0f);
    // This is a reference into the adapter's own table, so it follows any later loadShader on the
    // same adapter.
    const TShaderData::TLightLoc& loc = a.getShaderData().m_unfmLoc_lights[3];

    GLRecording rec;
    // The last two arguments are the slot to fill, 3, and the total number of lights, 5. Position
    // and direction are passed separately from the TLight and arrive unchanged.
    a.setLight(l, TVec3(1, 2, 3), TVec3(0, 0, -1), 3, 5);
    rec.stop();
    EXPECT_EQ(rec.names(), (std::vector<std::string>{"glUniform3f", "glUniform3f", "glUniform1f", "glUniform1f",
                                                     "glUniform1f", "glUniform1f", "glUniform4f", "glUniform4f",
                                                     "glUniform4f", "glUniform4f", "glUniform1i"}));
    const auto& c = rec.calls();
    const T_glLocIdx order[] = {loc.m_dir, loc.m_pos, loc.m_Kd2, loc.m_isPara, loc.m_cosCutOff, loc.m_cosConeAngle,
                                loc.m_mat.m_amb, loc.m_mat.m_dfs, loc.m_mat.m_spc, loc.m_mat.m_ems,
                                a.getShaderData().m_unfmLoc_lightNum};
    // The check of the names above does not end the test when it fails, so the loop is bounded by
    // both the recorded calls and the 11 entries of order.
    for (size_t k = 0; k < c.size() && k < 11; k++)
        EXPECT_EQ(c[k].i(0), order[k]) << c[k].toStr();
    // Argument 0 of each recorded call is the location, so the value is argument 1.
    EXPECT_FLOAT_EQ((float)c[3].f(1), 0.0f);      // not parallel
    EXPECT_FLOAT_EQ((float)c[4].f(1), 0.707107f); // cut-off before cone
    EXPECT_FLOAT_EQ((float)c[5].f(1), 0.866025f);

    EXPECT_EQ(uniform(a, loc.m_pos, 3), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(uniform(a, loc.m_dir, 3), (std::vector<float>{0, 0, -1}));
    EXPECT_EQ(uniform(a, loc.m_Kd2, 1), (std::vector<float>{0.1f}));
    EXPECT_EQ(uniform(a, loc.m_mat.m_ems, 4), (std::vector<float>{0.5f, 0.25f, 0.125f, 1.0f}));
    GLint n = -1;
    glGetUniformiv(a.getShader()->getProgram(), a.getShaderData().m_unfmLoc_lightNum, &n);
    EXPECT_EQ(n, 5);

    // A default TLight is parallel. Writing it to the same slot must turn the flag from 0 back to
    // 1.
    a.setLight(TLight(), TVec3(0), TVec3(0, 0, -1), 3, 5);
    EXPECT_EQ(uniform(a, loc.m_isPara, 1), (std::vector<float>{1.0f}));
}

TEST_F(AdapterTest, LightIndexOutsideTheSlotsChangesNothing)
{
    VoRenderAdpStd a;
    ASSERT_TRUE(a.loadShader(vert(), frag()));
    // The table has slots 0 to 15, so 16 is the first index past the end. Nothing at all is sent
    // for such an index, not even the light count.
    for (int idx : {16, -1, 1000}) {
        GLRecording rec;
        a.setLight(TLight(), TVec3(0), TVec3(0, 0, -1), idx, 3);
        EXPECT_EQ(rec.calls().size(), 0u) << idx << "\n" << rec.dump();
    }
}

TEST_F(AdapterTest, FogUniforms)
{
    VoRenderAdpStd a;
    ASSERT_TRUE(a.loadShader(vert(), frag()));
    TFogPara f;
    f.m_start = 2.0f;
    f.m_K_linear = 0.25f;
    f.m_K_exp = 0.5f;
    f.m_color = TColor(0.1f, 0.2f, 0.3f, 0.4f);
    a.setFog(f);
    const auto& loc = a.getShaderData().m_unfmLoc_fog;
    EXPECT_EQ(uniform(a, loc.m_start, 1), (std::vector<float>{2.0f}));
    EXPECT_EQ(uniform(a, loc.m_k_linear, 1), (std::vector<float>{0.25f}));
    EXPECT_EQ(uniform(a, loc.m_k_exp, 1), (std::vector<float>{0.5f}));
    EXPECT_EQ(uniform(a, loc.m_color, 4), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
}

TEST_F(AdapterTest, ProgramWithEightLightSlotsWorksWithThem)
{
    std::string sFrag = readText(frag());
    // The replacement looks for the exact text of the declaration. If that line of the fragment
    // shader is reworded, the test stops here instead of running with 16 slots unnoticed.
    ASSERT_TRUE(ctl::sReplace(sFrag, "const int K_MAX_LIGHTS = 16;", "const int K_MAX_LIGHTS = 8;"));
    const std::string sDir = rtest::writeShaderDir(outDir(), "shader_8lights", readText(vert()), sFrag);
    votest::LogCapture cap;
    VoRenderAdpStd a;
    ASSERT_TRUE(a.loadShader(sDir + K_sFileVert, sDir + K_sFileFrag));
    // Slots 8 to 15 are missing from the program, with 10 members each: 80 messages. They do not
    // make loadShader fail.
    EXPECT_EQ(cap.count("Location not found"), 80u) << cap.text();
    // The search text includes the closing bracket, so slot 1 does not also count the messages of
    // slots 10 to 15.
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(cap.count("Location not found for Uniform 'u_lightAry[" + std::to_string(i) + "]."), i < 8 ? 0u : 10u)
            << i;
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(a.getShaderData().m_unfmLoc_lights[i].m_mat.m_dfs >= 0, i < 8) << i;
    a.setLight(TLight(), TVec3(0), TVec3(0, 0, -1), 7, 9);
    // Slot 12 lies inside the adapter's table, so the index is accepted, but its locations are -1
    // in this program. GL skips a glUniform call on location -1 without raising an error.
    a.setLight(TLight(), TVec3(0), TVec3(0, 0, -1), 12, 9); // ignored by the GL, no error
    EXPECT_EQ(uniform(a, a.getShaderData().m_unfmLoc_lights[7].m_dir, 3), (std::vector<float>{0, 0, -1}));
}

TEST_F(AdapterTest, ProgramThatDoesNotLinkLoadsButStaysSilent)
{
    const std::string sDir = rtest::writeShaderDir(outDir(), "shader_nolink", "void main() { gl_Position = vec4(0.0); }\n",
                                                   "void main() { gl_FragColor = undeclared; }\n");
    votest::LogCapture cap;
    VoRenderAdpStd a;
    // Both files can be read, and that is enough for true here, although the fragment shader does
    // not compile. The return value therefore says nothing about linking; isLinked() does.
    ASSERT_TRUE(a.loadShader(sDir + K_sFileVert, sDir + K_sFileFrag));
    EXPECT_EQ(cap.count("Location not found"), 177u);
    for (T_glLocIdx loc : allLocs(a.getShaderData()))
        EXPECT_EQ(loc, TShaderData::K_invld);
    // No program is usable: uniform calls would be GL errors, so none is made.
    GLRecording rec;
    a.applyMaterial(TMaterial());
    CRenderAdp::TRenderMatrix rm;
    a.applyMatrix(rm);
    a.setLight(TLight(), TVec3(0), TVec3(0, 0, -1), 0, 1);
    a.setFog(TFogPara());
    EXPECT_EQ(rec.calls().size(), 0u) << rec.dump();
}

TEST_F(AdapterTest, MissingFileKeepsTheTableAndSecondLoadReplacesTheProgram)
{
    VoRenderAdpStd a;
    ASSERT_TRUE(a.loadShader(vert(), frag()));
    const std::vector<T_glLocIdx> locs = allLocs(a.getShaderData());
    const GLuint first = a.getShader()->getProgram();

    // Keeps the output of the expected failure out of the test log. Each capture has to be ended
    // by GetCapturedStdout before another one starts.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(a.loadShader(outDir() + "missing.vsh", frag()));
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(a.getShader()->isValid());
    // After the failed load the old locations are still in the table although their program is
    // gone. Valid-looking locations are thus no sign of a usable shader; ask the shader object.
    EXPECT_EQ(allLocs(a.getShaderData()), locs);
    // GL only marks a program for deletion while it is current, so this also shows that it is no
    // longer in use.
    EXPECT_FALSE(glIsProgram(first)); // the replaced program was deleted

    ASSERT_TRUE(a.loadShader(vert(), frag()));
    const GLuint second = a.getShader()->getProgram();
    ASSERT_TRUE(a.loadShader(vert(), frag()));
    GLint cur = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &cur);
    // loadShader leaves the new program current, so the uniform calls that follow reach it without
    // a separate bind.
    EXPECT_EQ(cur, (GLint)a.getShader()->getProgram());
    // This holds only while the new program has another name than the old one, which would not be
    // sure if the old one were deleted before the new one was created.
    EXPECT_FALSE(glIsProgram(second));
}

TEST_F(AdapterTest, FactoriesReturnStandardAdapters)
{
    VoRenderAdpStd a;
    ASSERT_TRUE(a.loadShader(vert(), frag()));
    TMeshData md = rtest::makeQuad(-1, -1, 1, 1);
    // The factories return base class pointers, so the casts check which concrete adapter stands
    // behind them.
    Sp<CRenderAdp::CMeshAdp> m = a.createMeshAdp(md);
    ASSERT_NE(std::dynamic_pointer_cast<CMeshAdpStd>(m), nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<CMeshAdpStd>(m)->getName(), "quad");
    Sp<CRenderAdp::CTexAdp> t = a.createTextureAdp(rtest::makeImg(2, 2, VoImg::TPixel(1, 2, 3, 4)));
    ASSERT_NE(std::dynamic_pointer_cast<CTexAdpStd>(t), nullptr);
    EXPECT_TRUE(t->m_isValid);
    votest::LogCapture cap;
    Sp<CRenderAdp::CTexAdp> tf = a.createTextureAdp(outDir() + "none.png");
    // A texture file that cannot be loaded still gives an adapter, not null. Callers have to look
    // at m_isValid to notice the failure.
    ASSERT_NE(tf, nullptr);
    EXPECT_FALSE(tf->m_isValid);
}

} // namespace
