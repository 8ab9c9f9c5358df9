// Loading models with a started engine on the real driver: device meshes,
// textures loaded once per image file, and what a loaded model draws.
#include "ModelTestLoader.h"

#include "GLRecorder.h"
#include "EngineGLTest.h"
#include "LogCapture.h"

#include <core/VoRenderAdpStd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Vo3d;
using std::string;

namespace {

// Loads OBJ scenes through VoModel with the engine that the base fixture starts, then checks the
// result from two sides. One side is the loaded child models, whose meshes and textures are
// followed to their device adapters through the two static helpers. The other is the stream of GL
// calls and log lines captured around a load or a draw. The engine is shared state: one test stops
// and restarts it, and another switches its threaded-loading flag and puts it back.
class ModelGL : public votest::EngineGLTest {
protected:

    // Gives null for a missing model, mesh or adapter, and for an adapter of another class,
    // because dynamic_cast of null is null. The pointer is borrowed, so the model must outlive it.
    static const CMeshAdpStd* meshAdp(const Sp<const VoModel>& p)
    {
        return p && p->getMesh() ? dynamic_cast<const CMeshAdpStd*>(p->getMesh()->m_renderAdp.get()) : nullptr;
    }
    static const CTexAdpStd* texAdp(const Sp<const VoModel>& p)
    {
        return p && p->getTexture() ? dynamic_cast<const CTexAdpStd*>(p->getTexture()->m_pRenderAdp.get()) : nullptr;
    }
};

} // namespace

TEST_F(ModelGL, SampleSceneHasDeviceMeshesMaterialsAndTextures)
{
    VoModel m;
    size_t nGenTex = 0;
    {
        // The inner block ends the recording before the checks, so nGenTex has to be copied out
        // while the recorder still exists.
        votest::GLRecording rec;
        ASSERT_TRUE(m.loadFile(resDir() + "samples/scene.obj"));
        nGenTex = rec.count("glGenTextures");
    }
    EXPECT_EQ(2u, nGenTex); // checker.png and tex/stripes.png, once each
    EXPECT_EQ("scene.obj", m.getName());
    const SpAry<const VoModel>& kids = m.getChildModels();
    ASSERT_EQ(4u, kids.size());
    const char* const names[] = {"Torus", "Box", "Pyramid", "Ring"};
    const size_t trians[] = {576, 12, 6, 192};
    const char* const mtls[] = {"checker", "metal", "stripes", "red"};
    // The three tables are parallel and follow the order of the objects in the scene, so a
    // reordered scene file needs all of them changed.
    for (size_t i = 0; i < 4; i++) {
        const CMeshAdpStd* pMesh = meshAdp(kids[i]);
        ASSERT_TRUE(pMesh) << i;
        EXPECT_TRUE(pMesh->isValid());
        EXPECT_EQ(names[i], pMesh->getName());
        EXPECT_EQ(trians[i], pMesh->getTrianNum());
        EXPECT_EQ(mtls[i], kids[i]->getMaterial()->m_sName);
    }
    EXPECT_EQ(80.0f, kids[1]->getMaterial()->m_shns);
    EXPECT_EQ(0.8f, kids[3]->getMaterial()->m_topAlpha);
    // Textured materials have their image; the others the default texture.
    ASSERT_TRUE(texAdp(kids[0]) && texAdp(kids[2]));
    EXPECT_TRUE(texAdp(kids[0])->m_isValid);
    EXPECT_EQ(64.0f, texAdp(kids[0])->getSize().w);
    EXPECT_TRUE(texAdp(kids[2])->m_isValid);
    EXPECT_EQ(32.0f, texAdp(kids[2])->getSize().w);
    // Compares adapter identity, not content: both untextured objects must share the engine's one
    // default adapter.
    EXPECT_EQ(VoEng::getInstance()->getDfltTexAdp(), kids[1]->getTexture()->m_pRenderAdp);
    EXPECT_EQ(VoEng::getInstance()->getDfltTexAdp(), kids[3]->getTexture()->m_pRenderAdp);
}

TEST_F(ModelGL, DrawingLoadedModelDrawsEveryObject)
{
    VoModel m;
    ASSERT_TRUE(m.loadFile(resDir() + "samples/scene.obj"));
    // Recording starts after the load, so calls made while creating buffers and textures cannot
    // mix with those of the draw.
    votest::GLRecording rec;
    m.draw();
    const std::vector<votest::GLCall> draws = rec.calls("glDrawElements");
    ASSERT_EQ(4u, draws.size());
    // Argument 1 of glDrawElements is the index count, three per triangle: the first object's 576
    // triangles give 1728.
    const int64_t counts[] = {3 * 576, 3 * 12, 3 * 6, 3 * 192};
    for (size_t i = 0; i < 4; i++)
        EXPECT_EQ(counts[i], draws[i].i(1)) << i;
}

TEST_F(ModelGL, ImageNamedByTwoMaterialsLoadsOnce)
{
    VoImg img(TSize(8, 8));
    img.fillColor(VoImg::TPixel(255, 0, 0, 255));
    // The image has to be on disk before loadFile runs, since the material file names it without a
    // folder.
    ASSERT_TRUE(img.saveFile(outDir() + "model_gl_shared.png"));
    votest::writeTestFile("model_gl_shared.mtl",
                          "newmtl a\nmap_Kd model_gl_shared.png\nnewmtl b\nKd 0 1 0\nmap_Kd model_gl_shared.png\n");
    const string sObj = votest::writeTestFile("model_gl_shared.obj", "mtllib model_gl_shared.mtl\nv 0 0 0\nv 1 0 0\n"
                                                                     "v 0 1 0\nvt 0 0\nvn 0 0 1\no A\nusemtl a\n"
                                                                     "f 1/1/1 2/1/1 3/1/1\no B\nusemtl b\n"
                                                                     "f 1/1/1 2/1/1 3/1/1\n");
    VoModel m;
    votest::GLRecording rec;
    ASSERT_TRUE(m.loadFile(sObj));
    EXPECT_EQ(1u, rec.count("glGenTextures"));
    rec.stop();
    ASSERT_EQ(2u, m.getChildModels().size());
    EXPECT_EQ(m.getChildModels()[0]->getTexture(), m.getChildModels()[1]->getTexture());
    ASSERT_TRUE(texAdp(m.getChildModels()[0]));
    EXPECT_TRUE(texAdp(m.getChildModels()[0])->m_isValid);
}

TEST_F(ModelGL, MissingImageIsCachedInvalid)
{
    votest::writeTestFile("model_gl_noimg.mtl", "newmtl a\nmap_Kd model_gl_none.png\nnewmtl b\nmap_Kd model_gl_none.png\n");
    // The faces name normal 1 although the file has no vn line, and the load must still succeed.
    const string sObj = votest::writeTestFile("model_gl_noimg.obj", "mtllib model_gl_noimg.mtl\nv 0 0 0\nv 1 0 0\n"
                                                                    "v 0 1 0\no A\nusemtl a\nf 1//1 2//1 3//1\n"
                                                                    "o B\nusemtl b\nf 1//1 2//1 3//1\n");
    votest::LogCapture log;
    VoModel m;
    ASSERT_TRUE(m.loadFile(sObj));
    EXPECT_EQ(1u, log.count("Load Texture Failed:[" + outDir() + "model_gl_none.png]"));
    ASSERT_EQ(2u, m.getChildModels().size());
    // Both materials hold the same failed texture, which is why the message above appears once and
    // not twice.
    EXPECT_EQ(m.getChildModels()[0]->getTexture(), m.getChildModels()[1]->getTexture());
    ASSERT_TRUE(texAdp(m.getChildModels()[0]));
    EXPECT_FALSE(texAdp(m.getChildModels()[0])->m_isValid);
}

TEST_F(ModelGL, LoadedBeforeEngineStartDrawsNothing)
{
    // Loading with the engine stopped still gives the four child models, but their meshes get no
    // device adapter.
    VoEng::getInstance()->releaseEng();
    VoModel m;
    ASSERT_TRUE(m.loadFile(resDir() + "samples/scene.obj"));
    ASSERT_EQ(4u, m.getChildModels().size());
    for (const auto& p : m.getChildModels().all())
        EXPECT_FALSE(p->getMesh()->m_renderAdp);
    // The engine runs again before the draw, so the absence of draw calls comes from the missing
    // adapters and not from a stopped engine.
    ASSERT_TRUE(VoEng::getInstance()->initEng(shaderDir()));
    votest::GLRecording rec;
    m.draw();
    EXPECT_EQ(0u, rec.count("glDrawElements"));
}

TEST_F(ModelGL, ThreadedLoadingMakesTheSameCallsOnTheCallingThread)
{
    // The recorder sees the calls of the calling thread only: the two-thread
    // reading must make every call there, the same calls in the same order,
    // in either mode.
    struct TLoad {
        std::vector<string> m_calls;
        std::vector<int64_t> m_bufSizes;
        std::vector<string> m_log;
        size_t m_nKids = 0;
    };
    // The lambda returns a value, so it must use EXPECT_TRUE: the ASSERT macros need a void
    // function. Results are copied into r before m is destroyed, which keeps any calls made by its
    // release out of the comparison.
    auto load = [&](VoModel::TObjMode mode, bool isThreaded) {
        TLoad r;
        VoEng::getInstance()->m_cfg.m_isLoadThreaded = isThreaded;
        votest::LogCapture log;
        votest::GLRecording rec;
        VoModel m;
        EXPECT_TRUE(m.loadFile(resDir() + "samples/scene.obj", mode));
        // The flag belongs to the engine, not to the model, so it is cleared here before anything
        // else can load with it.
        VoEng::getInstance()->m_cfg.m_isLoadThreaded = false;
        r.m_calls = rec.names();
        for (const votest::GLCall& c : rec.calls("glBufferData"))
            r.m_bufSizes.push_back(c.i(1));
        r.m_log = log.lines();
        r.m_nKids = m.getChildModels().size();
        return r;
    };
    for (VoModel::TObjMode mode : {VoModel::TObjMode::Strict, VoModel::TObjMode::Full}) {
        SCOPED_TRACE(mode == VoModel::TObjMode::Full ? "full" : "strict");
        const TLoad one = load(mode, false);
        const TLoad two = load(mode, true);
        // Four objects with two buffers each give 8. This also stops the comparisons below from
        // passing on two empty recordings.
        EXPECT_EQ(8u, two.m_bufSizes.size()); // a vertex and an index buffer per object
        EXPECT_EQ(one.m_calls, two.m_calls);
        EXPECT_EQ(one.m_bufSizes, two.m_bufSizes);
        EXPECT_EQ(one.m_log, two.m_log);
        EXPECT_EQ(4u, two.m_nKids);
    }
}
