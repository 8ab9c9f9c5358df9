// The engine facade and the drawable resources on the real driver: start and
// release, the default white texture, and what a model's draw sends to GL.
#include "GLProbe.h"
#include "SceneBuilders.h"

#include <GLTest.h>
#include <LogCapture.h>
#include <core/VoRenderEng.h>

#include <cstdint>

using namespace Vo3d;

namespace {

// Starts and releases the engine singleton on a real GL context, and checks which adapters it
// hands out and which GL calls a resource's draw sends. The fixture releases the engine before and
// after a test, so no test inherits a started engine. Tests that draw call start() before they
// make their resources, because a mesh or texture takes its adapter when it is constructed. A
// recording collects the GL calls, and the helpers reduce them or the texture's pixels to values
// that are easy to compare.
class EngineGL : public votest::GLTest {
protected:
    void SetUp() override
    {
        votest::GLTest::SetUp();
        votest::LogCapture quiet;
        VoEng::getInstance()->releaseEng();
    }
    void TearDown() override
    {
        {
            votest::LogCapture quiet;
            // Released before the base fixture is torn down, so the engine drops its GL objects
            // while that fixture is still in place.
            VoEng::getInstance()->releaseEng();
        }
        votest::GLTest::TearDown();
    }
    bool start()
    {
        // Hides the start lines from the test's output; tests that check those lines call initEng
        // themselves.
        votest::LogCapture quiet;
        return VoEng::getInstance()->initEng(shaderDir());
    }
};

// The RGBA content of a texture, read through a framebuffer it is attached to.
std::vector<uint8_t> readTexture(GLuint tex, int w, int h)
{
    GLuint fb = 0;
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    // OpenGL ES has no call that reads a texture back directly, so it is attached as a colour
    // buffer and read with glReadPixels.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    // Filled with zeros, so an incomplete framebuffer returns black transparent pixels and a check
    // for white fails instead of passing by chance.
    std::vector<uint8_t> px((size_t)w * (size_t)h * 4, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fb);
    return px;
}

// The order of material (M), texture bind (T) and draw (D) calls; the
// uniform calls of one applyMaterial count once.
std::string drawSequence(const std::vector<votest::GLCall>& calls)
{
    std::string s;
    for (const votest::GLCall& c : calls) {
        char k = 0;
        if (c.name == "glUniform4fv")
            k = 'M';
        else if (c.name == "glBindTexture")
            k = 'T';
        else if (c.name == "glDrawElements" || c.name == "glDrawArrays")
            k = 'D';
        // Only neighbouring M's collapse. Three glUniform4fv calls, a bind and a draw give "MTD";
        // a material set after that draw starts a new M. Binds and draws are never merged, so a
        // repeated one shows up in the string.
        if (k && !(k == 'M' && !s.empty() && s.back() == 'M'))
            s += k;
    }
    return s;
}

Sp<const VoTexture> solidTexture(TByte r, TByte g, TByte b)
{
    VoImg img(TSize(4, 4));
    img.fillColor(VoImg::TPixel(r, g, b, 255));
    return makeSp<VoTexture>(img);
}

} // namespace

TEST_F(EngineGL, StartFailsWithoutShaderFiles)
{
    votest::LogCapture log;
    Sp<VoEng> eng = VoEng::getInstance();
    EXPECT_FALSE(eng->initEng(dataDir() + "no-such-folder/"));
    // The attempt alone sets hasInit; isEnabled needs a start that succeeded.
    EXPECT_TRUE(eng->hasInit());
    EXPECT_FALSE(eng->isEnabled());
    EXPECT_EQ(eng->getCurRenderAdp(), nullptr);
    EXPECT_EQ(eng->getDfltTexAdp(), nullptr);
    EXPECT_EQ(log.lines().front(), "ctl:INFO:VoEng::initEng()\n");
    EXPECT_TRUE(log.has("ctl:ERROR:VoRenderEng::initEng() failed"));
    EXPECT_FALSE(log.has("Default Texture"));
}

TEST_F(EngineGL, StartLogsInOrderAndMakesTheDefaultTexture)
{
    votest::LogCapture log;
    log.setLogLevel(L_DBG);
    Sp<VoEng> eng = VoEng::getInstance();
    // The recording covers the start alone, so the texture counts below are the engine's own.
    votest::GLRecording rec;
    ASSERT_TRUE(eng->initEng(shaderDir()));
    rec.stop();
    EXPECT_TRUE(eng->hasInit());
    EXPECT_TRUE(eng->isEnabled());
    ASSERT_NE(eng->getCurRenderAdp(), nullptr);

    Sp<const CRenderAdp::CTexAdp> dflt = eng->getDfltTexAdp();
    ASSERT_NE(dflt, nullptr);
    // Asking again returns the same object; the getter does not make a new texture.
    EXPECT_EQ(eng->getDfltTexAdp(), dflt);
    EXPECT_TRUE(dflt->m_isValid);

    const auto& lines = log.lines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines.front(), "ctl:INFO:VoEng::initEng()\n");
    EXPECT_EQ(lines[1], "ctl:INFO:VoRenderEng::initEng()\n");
    // The default texture is logged after the line that reports success, so that line is second to
    // last. The lines in the middle are left unchecked.
    EXPECT_EQ(lines[lines.size() - 2], "ctl:INFO:VoEng::initEng() Done OK.\n");
    EXPECT_EQ(lines.back(), "ctl:DEBUG:Default Texture adp instantiated at 0x" +
                                v2hex((uintptr_t)dflt.get()) + "\n");

    // One 64 x 64 texture, every pixel opaque white.
    auto gens = rec.calls("glGenTextures");
    ASSERT_EQ(gens.size(), 1u);
    ASSERT_EQ(gens[0].objs.size(), 1u);
    auto uploads = rec.calls("glTexImage2D");
    ASSERT_EQ(uploads.size(), 1u);
    // Counting from 0, arguments 3 and 4 of glTexImage2D are the width and height.
    EXPECT_EQ(uploads[0].i(3), 64);
    EXPECT_EQ(uploads[0].i(4), 64);
    std::vector<uint8_t> px = readTexture(gens[0].objs[0], 64, 64);
    // All 64 x 64 x 4 = 16384 bytes must be 255, alpha included.
    EXPECT_EQ(std::count(px.begin(), px.end(), (uint8_t)255), (long)px.size());
}

// A second start keeps the default texture; a start after release makes a
// new one, while textures made from the old one keep it alive.
TEST_F(EngineGL, RestartAndReleaseOfTheDefaultTexture)
{
    Sp<VoEng> eng = VoEng::getInstance();
    ASSERT_TRUE(start());
    Sp<const CRenderAdp::CTexAdp> first = eng->getDfltTexAdp();
    {
        votest::GLRecording rec;
        ASSERT_TRUE(start());
        rec.stop();
        EXPECT_EQ(eng->getDfltTexAdp(), first);
        EXPECT_EQ(rec.count("glGenTextures"), 0u);
    }
    VoTexture holder;
    // A texture constructed without an image shares the engine's default adapter instead of making
    // its own.
    EXPECT_EQ(holder.m_pRenderAdp, first);
    EXPECT_TRUE(holder.isValid());
    // Gives up the test's own reference, so that after the release the holder is what keeps the
    // old adapter alive.
    first.reset();
    {
        votest::LogCapture quiet;
        eng->releaseEng();
    }
    EXPECT_FALSE(eng->hasInit());
    EXPECT_FALSE(eng->isEnabled());
    EXPECT_EQ(eng->getCurRenderAdp(), nullptr);
    EXPECT_EQ(eng->getDfltTexAdp(), nullptr);
    EXPECT_NE(holder.m_pRenderAdp, nullptr); // the holder still owns the old texture

    votest::GLRecording rec;
    ASSERT_TRUE(start());
    rec.stop();
    EXPECT_EQ(rec.count("glGenTextures"), 1u);
    // The old adapter is still alive, so the new one cannot reuse its address and comparing
    // pointers is meaningful.
    EXPECT_NE(eng->getDfltTexAdp(), holder.m_pRenderAdp);
}

TEST_F(EngineGL, ReleaseLogsTheDefaultTextureAddress)
{
    ASSERT_TRUE(start());
    Sp<VoEng> eng = VoEng::getInstance();
    // Taken before the release, because the getter returns null afterwards.
    const string sAddr = v2hex((uintptr_t)eng->getDfltTexAdp().get());
    votest::LogCapture log;
    log.setLogLevel(L_DBG);
    eng->releaseEng();
    ASSERT_GE(log.lines().size(), 3u);
    EXPECT_EQ(log.lines()[0], "ctl:INFO:VoEng::releaseEng()\n");
    EXPECT_EQ(log.lines()[1], "ctl:DEBUG:Default Texture adp removed at 0x" + sAddr + "\n");
    EXPECT_EQ(log.lines().back(), "ctl:INFO:VoEng::releaseEng() done\n");
}

TEST_F(EngineGL, ModelDrawsMaterialTextureMeshThenChildren)
{
    ASSERT_TRUE(start());
    VoMeshData md;
    md.createCube(TVec3(0.5f), TVec3(0.0f));
    auto mesh = makeSp<const VoMesh>(md);
    // The three models share one mesh but have their own texture and material, so a draw has to
    // set both again for each model.
    auto makeModel = [&](TByte r) {
        return makeSp<VoModel>(mesh, solidTexture(r, 0, 0), makeSp<const VoMaterial>(TColor(r / 255.0f, 0, 0, 1)));
    };
    Sp<VoModel> parent = makeModel(10);
    parent->addChildModel(makeModel(20));
    parent->addChildModel(makeModel(30));
    {
        votest::GLRecording rec;
        parent->draw();
        EXPECT_EQ(drawSequence(rec.calls()), "MTDMTDMTD") << rec.dump();
    }
    // Without a material the model goes on with texture and mesh.
    parent->setMaterial(nullptr);
    votest::GLRecording rec;
    parent->draw();
    // The parent's part shrinks to "TD" while both children keep their own "MTD": removing its
    // material affects neither the children nor the rest of its draw.
    EXPECT_EQ(drawSequence(rec.calls()), "TDMTDMTD") << rec.dump();
}

TEST_F(EngineGL, CreateCubeModel)
{
    ASSERT_TRUE(start());
    Sp<const VoModel> cube = VoModel::createCube(TVec3(0.5f), TVec3(0.0f), TColor(1, 0, 0, 1));
    ASSERT_NE(cube->getMesh(), nullptr);
    EXPECT_NE(cube->getMesh()->m_renderAdp, nullptr);
    EXPECT_EQ(cube->getTexture()->m_pRenderAdp, VoEng::getInstance()->getDfltTexAdp());
    EXPECT_EQ(cube->getMaterial()->m_dfs, TColor(1, 0, 0, 1));
    EXPECT_NEAR(cube->getMaterial()->m_spc.r, 0.4f, 1e-6f);
    EXPECT_EQ(cube->getName(), "");
    EXPECT_EQ(cube->getChildModels().size(), 0u);

    votest::GLRecording rec;
    cube->draw();
    auto draws = rec.calls("glDrawElements");
    ASSERT_EQ(draws.size(), 1u);
    // Argument 1 of glDrawElements is the index count: 6 faces x 2 triangles x 3 corners = 36.
    EXPECT_EQ(draws[0].i(1), 36); // 12 triangles
    // The red material reaches the shader's diffuse colour.
    GLint locDfs = votest::uniformLoc("u_material.dfs");
    // Filtered by location, since other vec4 uniforms go through the same GL call.
    auto dfs = votest::callsAt(rec.calls(), "glUniform4fv", locDfs);
    ASSERT_EQ(dfs.size(), 1u);
    EXPECT_EQ(dfs[0].values, (std::vector<double>{1, 0, 0, 1}));
}

// A mesh made before the engine started has no device mesh and never draws.
TEST_F(EngineGL, MeshMadeBeforeStartNeverDraws)
{
    VoMeshData md;
    md.createCube(TVec3(0.5f), TVec3(0.0f));
    VoMesh early(md);
    VoTexture earlyTex;
    ASSERT_TRUE(start());
    // Starting the engine does not go back and give adapters to objects that already exist.
    EXPECT_EQ(early.m_renderAdp, nullptr);
    EXPECT_EQ(earlyTex.m_pRenderAdp, nullptr);
    votest::GLRecording rec;
    early.draw();
    earlyTex.draw();
    // Neither object sends a single GL call, not even a bind.
    EXPECT_EQ(rec.calls().size(), 0u) << rec.dump();
}

TEST_F(EngineGL, TextureValidity)
{
    ASSERT_TRUE(start());
    Sp<const VoTexture> fromImg = solidTexture(1, 2, 3);
    EXPECT_TRUE(fromImg->isValid());
    EXPECT_TRUE(fromImg->m_isValid);
    // The method and the field are both checked here and for the failed load below, so the two
    // must agree.
    VoTexture dflt;
    EXPECT_TRUE(dflt.isValid());

    // Keeps the failed load's messages out of the test output.
    votest::LogCapture log;
    VoTexture missing(dataDir() + "no-such-texture.png");
    ASSERT_NE(missing.m_pRenderAdp, nullptr); // the adapter exists but reports the failed load
    EXPECT_FALSE(missing.isValid());
    EXPECT_FALSE(missing.m_isValid);
    missing.draw(); // binding an invalid texture is harmless
}

TEST_F(EngineGL, MeshKeepsTheMeshDataName)
{
    ASSERT_TRUE(start());
    VoMeshData md;
    // Set before createCube, so the check also shows that building the geometry leaves the name
    // alone.
    md.m_sName = "crate";
    md.createCube(TVec3(1.0f), TVec3(0.0f));
    VoMesh mesh(md);
    EXPECT_EQ(mesh.name, "crate");
    EXPECT_NE(mesh.m_renderAdp, nullptr);
    EXPECT_EQ(VoMesh().name, "");
}

TEST_F(EngineGL, MaterialAppliesThroughTheAdapter)
{
    ASSERT_TRUE(start());
    VoMaterial mat(TColor(0.5f, 0.25f, 1.0f, 1.0f));
    mat.m_shns = 4.0f;
    votest::GLRecording rec;
    mat.draw();
    rec.stop();
    GLint locShns = votest::uniformLoc("u_material.shns");
    auto shns = votest::callsAt(rec.calls(), "glUniform1f", locShns);
    ASSERT_EQ(shns.size(), 1u);
    // A shininess of 4 arrives in the shader as 5, so the adapter does not send the field's value
    // unchanged.
    EXPECT_FLOAT_EQ((float)shns[0].f(1), 5.0f);
    auto amb = votest::callsAt(rec.calls(), "glUniform4fv", votest::uniformLoc("u_material.amb"));
    ASSERT_EQ(amb.size(), 1u);
    ASSERT_EQ(amb[0].values.size(), 4u);
    // The ambient colour sent is a tenth of the colour given: 0.5 becomes 0.05 and 1.0 becomes
    // 0.1.
    EXPECT_NEAR(amb[0].values[0], 0.05, 1e-6);
    EXPECT_NEAR(amb[0].values[2], 0.1, 1e-6);
}
