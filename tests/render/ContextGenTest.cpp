// Device objects across a real context loss: objects kept from a lost context
// make no GL call (drawing, uniforms, destruction), the new context's objects
// stay intact although they get the same names, and objects made while no
// engine runs upload nothing.
#include "GLRecorder.h"
#include "RenderTestUtil.h"

#include <functional>

namespace {

using namespace Vo3d;
using votest::GLRecording;

// The names a recorded stretch generated with glGenBuffers / glGenTextures.
std::vector<uint32_t> generated(GLRecording& rec, const std::string& sName)
{
    std::vector<uint32_t> out;
    for (const votest::GLCall& c : rec.calls(sName))
        out.insert(out.end(), c.objs.begin(), c.objs.end());
    return out;
}

GLuint programOf(const Sp<CRenderAdp>& a)
{
    auto s = std::dynamic_pointer_cast<VoRenderAdpStd>(a);
    return s && s->getShader() ? s->getShader()->getProgram() : 0;
}

// Resources of one context: adapter, a textured quad, their GL names.
struct TKit {
    Sp<CRenderAdp> adp;
    Sp<CRenderAdp::CMeshAdp> mesh;
    Sp<CRenderAdp::CTexAdp> tex;
    std::vector<uint32_t> buffers;
    uint32_t texName = 0;
    GLuint program = 0;

    static TKit make(const VoImg::TPixel& c)
    {
        TKit k;
        k.adp = VoRenderEng::getInstance()->getCurRenderAdp();
        GLRecording rec;
        k.mesh = k.adp->createMeshAdp(rtest::makeQuad(-1, -1, 1, 1));
        k.tex = k.adp->createTextureAdp(rtest::makeImg(1, 1, c));
        k.buffers = generated(rec, "glGenBuffers");
        const std::vector<uint32_t> texs = generated(rec, "glGenTextures");
        k.texName = texs.empty() ? 0 : texs[0];
        k.program = programOf(k.adp);
        return k;
    }
    // The quad in the texture's colour.
    void draw() const { rtest::drawTextured(*adp, *tex, *mesh); }
};

class ContextGen : public rtest::RestartTest {};

// The two ways a context goes: the host reports a new surface while the
// engine runs, or the engine is released before the context is lost.
TEST_F(ContextGen, ObjectsKeptAcrossALossMakeNoGLCallAndLeaveTheNewOnesIntact)
{
    for (bool isReleasedFirst : {false, true}) {
        SCOPED_TRACE(isReleasedFirst ? "released, then lost" : "new surface reported");
        ASSERT_NE(votest::GLEnv::renew(), nullptr); // names count from 1 in both contexts
        ASSERT_NO_FATAL_FAILURE(start());
        const uint32_t oldGen = TGLGenStamp::current();
        TKit old = TKit::make(VoImg::TPixel(255, 0, 0, 255));
        ASSERT_EQ(old.buffers.size(), 2u);
        ASSERT_NE(old.texName, 0u);
        eng->clearScreen(TColor(0, 0, 1, 1));
        old.draw();
        ASSERT_TRUE(votest::colorNear(readPixel(128, 128), {255, 0, 0, 255}, 1));

        if (isReleasedFirst) {
            votest::LogCapture q;
            eng->releaseEng();
            // Kept objects delete their names while the context is current.
            EXPECT_FALSE(glIsTexture(old.texName));
            EXPECT_FALSE(glIsBuffer(old.buffers[0]));
            EXPECT_FALSE(glIsBuffer(old.buffers[1]));
            EXPECT_FALSE(glIsProgram(old.program));
            ASSERT_NE(votest::GLEnv::renew(), nullptr);
        } else {
            ASSERT_NE(votest::GLEnv::renew(), nullptr);
            votest::LogCapture q;
            eng->onSurfaceNew();
            EXPECT_EQ(eng->getCurRenderAdp(), nullptr);
            EXPECT_EQ(TGLGenStamp::current(), 0u);
        }
        ASSERT_NO_FATAL_FAILURE(start());
        EXPECT_GT(TGLGenStamp::current(), oldGen);
        TKit cur = TKit::make(VoImg::TPixel(0, 255, 0, 255));
        // The danger is real: the new context hands out the same names.
        EXPECT_EQ(cur.buffers, old.buffers);
        EXPECT_EQ(cur.texName, old.texName);
        EXPECT_EQ(cur.program, old.program);

        {
            votest::LogCapture log;
            GLRecording rec;
            for (int k = 0; k < 2; k++) { // the warning comes once per object
                old.draw();
                old.adp->createMeshAdp(rtest::makeQuad(0, 0, 1, 1))->render();
            }
            old.mesh.reset();
            old.tex.reset();
            old.adp.reset(); // its program
            rec.stop();
            EXPECT_EQ(rec.calls().size(), 0u) << rec.dump();
            EXPECT_EQ(log.count("ctl:WARN:CMeshAdpStd::render() [quad] skipped: its GL context ["), 1u);
            EXPECT_EQ(log.count("ctl:WARN:CTexAdpStd::render() [] skipped: its GL context ["), 1u);
            EXPECT_EQ(log.count("ctl:WARN:VoRenderAdpStd uniforms skipped: its GL context ["), 1u);
            // Meshes an old adapter makes now are of no running generation either.
            EXPECT_EQ(log.count("ctl:WARN:CMeshAdpStd() [quad] skipped: "), 2u);
        }
        EXPECT_TRUE(glIsBuffer(cur.buffers[0]));
        EXPECT_TRUE(glIsBuffer(cur.buffers[1]));
        EXPECT_TRUE(glIsTexture(cur.texName));
        EXPECT_TRUE(glIsProgram(cur.program));
        GLint curProgram = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &curProgram);
        EXPECT_EQ((GLuint)curProgram, cur.program);

        // The new texture binds although it has the old one's name (another
        // upload bound a spare texture first).
        Sp<CRenderAdp::CTexAdp> spare = cur.adp->createTextureAdp(rtest::makeImg(1, 1, VoImg::TPixel()));
        eng->clearScreen(TColor(0, 0, 1, 1));
        {
            GLRecording rec;
            cur.draw();
            rec.stop();
            ASSERT_EQ(rec.count("glBindTexture"), 1u) << rec.dump();
            EXPECT_EQ(rec.calls("glBindTexture")[0].u(1), cur.texName);
        }
        EXPECT_TRUE(votest::colorNear(readPixel(128, 128), {0, 255, 0, 255}, 1));
        EXPECT_TRUE(votest::colorNear(readPixel(3, 250), {0, 255, 0, 255}, 1));

        votest::LogCapture q;
        eng->releaseEng();
        cur = TKit();
        EXPECT_EQ(TGLGenStamp::liveCount(), 0u);
    }
}

// A restart without release stays in the same context: kept textures still
// bind and draw.
TEST_F(ContextGen, RestartWithoutReleaseKeepsTheGeneration)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const uint32_t gen = TGLGenStamp::current();
    Sp<CRenderAdp::CTexAdp> tex =
        eng->getCurRenderAdp()->createTextureAdp(rtest::makeImg(1, 1, VoImg::TPixel(0, 255, 0, 255)));
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(TGLGenStamp::current(), gen);
    TKit cur = TKit::make(VoImg::TPixel(255, 0, 0, 255));
    cur.tex = tex;
    eng->clearScreen(TColor(0, 0, 1, 1));
    cur.draw();
    EXPECT_TRUE(votest::colorNear(readPixel(128, 128), {0, 255, 0, 255}, 1));
}

// While no engine runs nothing is uploaded, drawn or deleted: no GL call and
// one warning per object.
TEST_F(ContextGen, ObjectsMadeWhileNoEngineRunsMakeNoGLCall)
{
    const std::string sPng = outDir() + "ctxgen.png";
    ASSERT_TRUE(rtest::makeImg(2, 2, VoImg::TPixel(1, 2, 3, 255)).saveFile(sPng));
    const std::string sVert = shaderDir() + K_sFileVert;
    const std::string sFrag = shaderDir() + K_sFileFrag;
    const Sp<TShaderData> pTable = makeSp<TShaderData>();
    pTable->m_attrLoc.m_vert = 0;
    struct Case {
        const char* name;
        std::function<void()> run;
        std::string warning;
    } cases[] = {
        {"mesh",
         [&] {
             CMeshAdpStd m(rtest::makeQuad(0, 0, 1, 1), pTable);
             EXPECT_FALSE(m.isValid());
             m.render();
         },
         "ctl:WARN:CMeshAdpStd() [quad] skipped: made while no engine ran\n"},
        {"image texture",
         [&] {
             CTexAdpStd t(rtest::makeImg(2, 2, VoImg::TPixel(9, 9, 9, 255)));
             EXPECT_FALSE(t.m_isValid);
             EXPECT_EQ(t.getTexId(), 0u);
             t.render();
         },
         "ctl:WARN:CTexAdpStd() [image] skipped: made while no engine ran\n"},
        {"file texture",
         [&] {
             CTexAdpStd t(sPng);
             EXPECT_FALSE(t.m_isValid);
             t.render();
         },
         "ctl:WARN:CTexAdpStd() [" + sPng + "] skipped: made while no engine ran\n"},
        {"program",
         [&] {
             VoShader s(sVert, sFrag);
             EXPECT_FALSE(s.isValid());
             EXPECT_EQ(s.GetUniformLocation("u_matProj"), -1);
             s.bindShader();
         },
         "ctl:WARN:VoShader::buildShader() skipped: made while no engine ran\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        votest::LogCapture log;
        GLRecording rec;
        c.run();
        rec.stop();
        EXPECT_EQ(rec.calls().size(), 0u) << rec.dump();
        EXPECT_EQ(log.count("ctl:WARN:"), 1u);
        EXPECT_TRUE(log.has(c.warning)) << c.warning;
    }
    EXPECT_EQ(TGLGenStamp::liveCount(), 0u);
}

// Release with objects alive (held by the application, the adapter held
// too): each deletes its GL objects at the release, exactly once.
TEST_F(ContextGen, ReleaseDeletesEveryLiveObjectOnce)
{
    ASSERT_NO_FATAL_FAILURE(start());
    TKit kit = TKit::make(VoImg::TPixel(0, 0, 255, 255));
    EXPECT_EQ(TGLGenStamp::liveCount(), 3u); // program, mesh, texture
    GLRecording rec;
    {
        votest::LogCapture q;
        eng->releaseEng();
    }
    kit = TKit();
    rec.stop();
    EXPECT_EQ(rec.count("glDeleteProgram"), 1u);
    EXPECT_EQ(rec.count("glDeleteTextures"), 1u);
    EXPECT_EQ(rec.count("glDeleteBuffers"), 2u);
    EXPECT_EQ(TGLGenStamp::liveCount(), 0u);
    EXPECT_EQ(TGLGenStamp::current(), 0u);
}

} // namespace
