// The GL state tracker: each call the engine leaves out because it would set
// state already in force, shown by recorded calls, with the pictures and GL
// state unchanged; its reset points and the call for host code.
#include "GLRecorder.h"
#include "GLRedundant.h"
#include "RenderTestUtil.h"

#include <Vo3d.h>
#include <VoRenderEng/VoGLState.h>

#include <glm/gtc/matrix_transform.hpp>

#include <functional>

namespace {

using namespace Vo3d;
using votest::GLRecording;

class StateTracker : public rtest::EngineTest {
protected:
    void SetUp() override
    {
        rtest::EngineTest::SetUp();
        quad = adp->createMeshAdp(rtest::makeQuad(-1, -1, 1, 1));
        quad2 = adp->createMeshAdp(rtest::makeQuad(-1, -1, 0, 0));
        green = adp->createTextureAdp(rtest::makeImg(1, 1, VoImg::TPixel(0, 255, 0, 255)));
        red = adp->createTextureAdp(rtest::makeImg(1, 1, VoImg::TPixel(255, 0, 0, 255)));
        emissive.m_ems = TColor(1, 1, 1, 1);
    }
    // The texture's colour over the whole surface.
    void drawQuad(const Sp<CRenderAdp::CTexAdp>& tex, const Sp<CRenderAdp::CMeshAdp>& mesh)
    {
        rtest::drawTextured(*adp, *tex, *mesh);
    }
    static GLint getInt(GLenum e)
    {
        GLint v = -1;
        glGetIntegerv(e, &v);
        return v;
    }

    Sp<CRenderAdp::CMeshAdp> quad, quad2;
    Sp<CRenderAdp::CTexAdp> green, red;
    TMaterial emissive;
};

// Each row: a first operation, then a second one whose calls are checked.
TEST_F(StateTracker, RepeatedOperationsSendOnlyWhatChanged)
{
    TMaterial other = emissive;
    other.m_dfs = TColor(0.5f, 0.25f, 0.125f, 1);
    CRenderAdp::TRenderMatrix rmA, rmB;
    rmB.m_matModel = glm::rotate(TMat4(1.0f), 0.5f, TVec3(0, 0, 1)); // a new normal matrix too
    TLight l1, l2;
    l2.m_Kd2 = 0.5f;
    struct Case {
        const char* what;
        std::function<void()> first, second;
        std::vector<std::string> want;
    } cases[] = {
        {"same material again", [&] { adp->applyMaterial(emissive); }, [&] { adp->applyMaterial(emissive); }, {}},
        {"one colour changed", [&] { adp->applyMaterial(emissive); }, [&] { adp->applyMaterial(other); },
         {"glUniform4fv"}},
        {"projection per object", [&] { adp->applyMatrix(rmA); }, [&] { adp->applyMatrix(rmB); },
         {"glUniformMatrix4fv", "glUniformMatrix3fv"}},
        {"same matrices again", [&] { adp->applyMatrix(rmA); }, [&] { adp->applyMatrix(rmA); }, {}},
        {"light count per light", [&] { adp->setLight(l1, TVec3(0), TVec3(0, 0, -1), 0, 2); },
         [&] { adp->setLight(l2, TVec3(0), TVec3(0, 0, -1), 1, 2); },
         {"glUniform3f", "glUniform3f", "glUniform1f", "glUniform1f", "glUniform1f", "glUniform1f", "glUniform4f",
          "glUniform4f", "glUniform4f", "glUniform4f"}},
        {"same fog again", [&] { adp->setFog(TFogPara()); }, [&] { adp->setFog(TFogPara()); }, {}},
        {"same mesh again", [&] { quad->render(); }, [&] { quad->render(); }, {"glDrawElements"}},
        {"another mesh: no attribute array enabled again", [&] { quad->render(); }, [&] { quad2->render(); },
         {"glBindBuffer", "glVertexAttribPointer", "glVertexAttribPointer", "glVertexAttribPointer", "glBindBuffer",
          "glDrawElements"}},
        {"same texture again", [&] { green->render(); }, [&] { green->render(); }, {}},
        {"another texture: bind only, no parameters", [&] { green->render(); }, [&] { red->render(); },
         {"glBindTexture"}},
        {"frame start", [&] { eng->onFrameStart(); }, [&] { eng->onFrameStart(); }, {}},
        {"same viewport", [&] { eng->setViewPort(TRect(0, 0, 256, 256)); },
         [&] { eng->setViewPort(TRect(0, 0, 256, 256)); }, {}},
        {"clear: one clear, colour only when it changes", [&] { eng->clearScreen(TColor(0, 0, 1, 1)); },
         [&] { eng->clearScreen(TColor(0, 0, 1, 1)); }, {"glClear"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng->invalidateGLState();
        c.first();
        GLRecording rec;
        c.second();
        rec.stop();
        EXPECT_EQ(rec.names(), c.want) << rec.dump();
    }
}

// With everything forgotten (the reset point) each operation makes the calls
// of its step-by-step sequence; only the clear is one call less.
TEST_F(StateTracker, AfterAResetOperationsSendTheirWholeSequence)
{
    eng->invalidateGLState();
    GLRecording rec;
    adp->applyMaterial(emissive);
    green->render();
    quad->render();
    eng->clearScreen(TColor(0, 0, 1, 1));
    rec.stop();
    EXPECT_EQ(rec.names(),
              (std::vector<std::string>{"glUniform4fv", "glUniform4fv", "glUniform4fv", "glUniform4fv", "glUniform1f",
                                        "glUniform1f", "glBindTexture", "glBindBuffer", "glEnableVertexAttribArray",
                                        "glVertexAttribPointer", "glEnableVertexAttribArray", "glVertexAttribPointer",
                                        "glEnableVertexAttribArray", "glVertexAttribPointer", "glBindBuffer",
                                        "glDrawElements", "glClearColor", "glClear"}))
        << rec.dump();
    EXPECT_EQ(rec.calls().back().u(0), (uint32_t)(GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT));
}

// The savings leave the picture as it was: red, green, red again, with and
// without the tracker's knowledge.
TEST_F(StateTracker, PicturesStayTheSame)
{
    for (bool isReset : {false, true}) {
        SCOPED_TRACE(isReset ? "state forgotten before each draw" : "tracked");
        for (const auto& tex : {red, green, red}) {
            if (isReset)
                eng->invalidateGLState();
            eng->clearScreen(TColor(0, 0, 1, 1));
            drawQuad(tex, quad);
            const votest::Rgba want = tex == red ? votest::Rgba{255, 0, 0, 255} : votest::Rgba{0, 255, 0, 255};
            EXPECT_TRUE(votest::colorNear(readPixel(128, 128), want, 1));
        }
    }
}

// Texture parameters are set at upload, and again when the wrap mode changes.
TEST_F(StateTracker, TextureParametersAtUploadAndOnChange)
{
    GLRecording rec;
    auto t = std::dynamic_pointer_cast<CTexAdpStd>(adp->createTextureAdp(rtest::makeImg(2, 2, VoImg::TPixel())));
    rec.stop();
    EXPECT_EQ(rec.count("glTexParameteri"), 4u);
    GLRecording rec2;
    t->render();
    red->render();
    t->render();
    rec2.stop();
    EXPECT_EQ(rec2.count("glTexParameteri"), 0u);
    t->setTexRepeat(false);
    GLRecording rec3;
    t->render();
    t->render();
    rec3.stop();
    EXPECT_EQ(rec3.count("glTexParameteri"), 4u) << rec3.dump();
    GLint wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    eng->invalidateGLState(); // the query above went through the GL directly
}

// Deleting through the tracker forgets the bindings of the deleted name (the
// GL resets them to 0 and may hand the name out again): binding that name
// later reaches the GL.
TEST_F(StateTracker, DeletedNamesAreForgotten)
{
    VoGLState& st = VoGLState::get();
    GLuint tex = 0, buf = 0;
    glGenTextures(1, &tex);
    glGenBuffers(1, &buf);
    st.bindTexture2D(tex);
    st.bindBuffer(GL_ARRAY_BUFFER, buf);
    st.attribPointer(0, 3, GL_FLOAT, false, 32, 0);
    st.deleteTexture(tex);
    st.deleteBuffer(buf);
    EXPECT_EQ(getInt(GL_TEXTURE_BINDING_2D), 0);
    EXPECT_EQ(getInt(GL_ARRAY_BUFFER_BINDING), 0);
    GLRecording rec;
    st.bindTexture2D(tex); // makes a texture of that name again
    st.bindBuffer(GL_ARRAY_BUFFER, buf);
    st.attribPointer(0, 3, GL_FLOAT, false, 32, 0);
    rec.stop();
    EXPECT_EQ(rec.names(), (std::vector<std::string>{"glBindTexture", "glBindBuffer", "glVertexAttribPointer"}));
    st.deleteTexture(tex);
    st.deleteBuffer(buf);
    eng->invalidateGLState();
}

// Host code that changes GL state behind the engine's back and then says so
// through VoEng::invalidateGLState(): the engine draws correctly again.
TEST_F(StateTracker, HostCodeTouchingGLCallsInvalidate)
{
    drawQuad(green, quad);
    // The host's own drawing.
    GLuint hostTex = 0, hostBuf = 0;
    glGenTextures(1, &hostTex);
    glBindTexture(GL_TEXTURE_2D, hostTex);
    glGenBuffers(1, &hostBuf);
    glBindBuffer(GL_ARRAY_BUFFER, hostBuf);
    glUseProgram(0);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glActiveTexture(GL_TEXTURE2);
    glDisableVertexAttribArray(0);
    glClearColor(1, 1, 0, 1);
    VoEng::getInstance()->invalidateGLState();

    EXPECT_EQ((GLuint)getInt(GL_CURRENT_PROGRAM), adp->getShader()->getProgram());
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(getInt(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    eng->clearScreen(TColor(0, 0, 1, 1));
    drawQuad(green, quad);
    EXPECT_TRUE(votest::colorNear(readPixel(128, 128), {0, 255, 0, 255}, 1));
    EXPECT_TRUE(votest::colorNear(readPixel(3, 3), {0, 255, 0, 255}, 1));
    glDeleteTextures(1, &hostTex);
    glDeleteBuffers(1, &hostBuf);
    eng->invalidateGLState();
}

// Engine start, a new surface and a release are reset points: the first
// draw afterwards sends its whole state.
TEST_F(StateTracker, EngineStartIsAResetPoint)
{
    drawQuad(green, quad);
    ASSERT_TRUE(eng->initEng(shaderDir())); // restart without release: same context
    adp = std::dynamic_pointer_cast<VoRenderAdpStd>(eng->getCurRenderAdp());
    quad = adp->createMeshAdp(rtest::makeQuad(-1, -1, 1, 1));
    GLRecording rec;
    drawQuad(green, quad);
    rec.stop();
    EXPECT_EQ(rec.count("glBindTexture"), 1u);
    EXPECT_EQ(rec.count("glEnableVertexAttribArray"), 3u);
    EXPECT_EQ(votest::redundantCalls(rec.calls()), std::vector<std::string>{});
}

} // namespace
