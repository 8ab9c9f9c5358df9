// Restore after a real context loss (VoEng::TCfg::m_isAutoRestore): the
// vo-render demo frame comes back pixel for pixel with no application code
// between, objects the application dropped make no GL objects in the new
// context, a texture file gone before the restore draws white, and with the
// switch off a loss leaves kept objects dark as before.
#include "DemoScene.h"
#include "ImageRef.h"
#include "SceneHarness.h"

#include <GLRecorder.h>
#include <GLTest.h>
#include <LogCapture.h>
#include <TestRounds.h>
#include <core/VoGLGen.h>

#include <filesystem>

using namespace Vo3d;
namespace fs = std::filesystem;

namespace {

// Frames are compared with each other, not with stored pictures: under
// emulation (softpipe under qemu pays per pixel) they are 128 x 128.
const int W = votest::rounds(256, 128);
const int H = W;
const TSize K_size((float)W, (float)H);
const TColor K_bk(0.55f, 0.62f, 0.72f, 1.0f);

class AutoRestore : public votest::GLTest {
protected:
    void TearDown() override
    {
        {
            votest::LogCapture quiet;
            VoWinMng::getInstance()->releaseWindows();
        }
        VoEng::getInstance()->m_cfg.m_isAutoRestore = false;
        votest::GLTest::TearDown();
    }

    // A window that builds its scenes on its first start only: after a new
    // surface it starts the engine and nothing else, as an application that
    // leaves the restore to the engine.
    static Sp<votest::BuilderWindow> onceWindow(std::function<void(votest::BuilderWindow&)> build)
    {
        auto win = makeSp<votest::BuilderWindow>([build](votest::BuilderWindow& w) {
            if (w.m_initCount == 1)
                build(w);
        });
        win->m_cfg.m_bkColor = K_bk;
        return win;
    }

    Sp<VoScene> demoScene() const
    {
        auto scn = makeSp<vorender::DemoScene>(resDir(), K_size);
        EXPECT_TRUE(scn->build());
        return scn;
    }

    // The context goes for good and a new one is made current; the host
    // reports the new surface and ticks frames until the first drawn one.
    static void loseContext()
    {
        ASSERT_NE(votest::GLEnv::renew(), nullptr);
        votest::startSurface(K_size);
        votest::runFrames(2); // engine start, then a drawn frame
    }
};

TEST_F(AutoRestore, DemoFrameAfterALossIsTheFrameBefore)
{
    for (bool isOn : {true, false}) {
        SCOPED_TRACE(isOn ? "restore on" : "restore off");
        votest::LogCapture log;
        votest::TestApp app(resDir());
        VoEng::getInstance()->m_cfg.m_isAutoRestore = isOn;
        app.addWindow(onceWindow([this](votest::BuilderWindow& w) { w.addScene(demoScene()); }));
        votest::startSurface(K_size);
        votest::runFrames(4); // sub-scenes start at the main scene's first drawn frame
        const votest::TFrame before = votest::readFrame(W, H);
        const size_t liveBefore = TGLGenStamp::liveCount();
        ASSERT_GT(liveBefore, 20u); // program, meshes, textures, the target

        ASSERT_NO_FATAL_FAILURE(loseContext());
        const votest::TFrame after = votest::readFrame(W, H);
        if (isOn) {
            EXPECT_TRUE(votest::matchesFrame("demo_restored", before, after));
            EXPECT_EQ(TGLGenStamp::liveCount(), liveBefore);
            EXPECT_EQ(log.count("skipped: its GL context"), 0u);
        } else {
            // Today's behaviour: kept objects of the lost context stay dark.
            EXPECT_FALSE(votest::matchesFrame("demo_unrestored", before, after));
            EXPECT_LT(TGLGenStamp::liveCount(), liveBefore / 2);
            EXPECT_GT(log.count("skipped: its GL context"), 10u);
        }
        EXPECT_EQ(log.count("ctl:ERROR"), 0u);
        VoWinMng::getInstance()->releaseWindows();
        EXPECT_EQ(TGLGenStamp::liveCount(), 0u);
    }
}

// Buffers and textures made by the restore, for the demo alone, the demo with
// a textured cube the application keeps, and with one it dropped before the
// loss: a dropped object comes back in no form.
TEST_F(AutoRestore, ObjectsDroppedBeforeTheLossMakeNoGLObjects)
{
    enum class TExtra { None, Kept, Dropped };
    struct TCase {
        TExtra extra;
        const char* sName;
    };
    const TCase cases[] = {{TExtra::None, "demo"}, {TExtra::Kept, "cube kept"}, {TExtra::Dropped, "cube dropped"}};
    size_t demoBuffers = 0, demoTextures = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.sName);
        votest::LogCapture quiet;
        votest::TestApp app(resDir());
        VoEng::getInstance()->m_cfg.m_isAutoRestore = true;
        Sp<VoScene> demo;
        auto win = onceWindow([&](votest::BuilderWindow& w) {
            demo = demoScene();
            w.addScene(demo);
            if (c.extra == TExtra::None)
                return;
            auto extra = makeSp<VoScene>();
            VoImg img(TSize(8, 8));
            img.fillColor(VoImg::TPixel(0, 200, 0, 255));
            auto cube = std::const_pointer_cast<VoModel>(VoModel::createCube(TVec3(0.5f), TVec3(0.0f), TColor(1)));
            cube->setTexture(makeSp<VoTexture>(img));
            extra->addObj(makeSp<VoObject>(cube));
            w.addScene(extra);
        });
        app.addWindow(win);
        votest::startSurface(K_size);
        votest::runFrames(3);
        if (c.extra == TExtra::Dropped) {
            win->removeAllScene(); // the extra scene and all it holds go
            win->addScene(demo);
        }

        votest::GLRecording rec;
        ASSERT_NO_FATAL_FAILURE(loseContext());
        rec.stop();
        const size_t buffers = rec.count("glGenBuffers"), textures = rec.count("glGenTextures");
        if (c.extra == TExtra::None) {
            demoBuffers = buffers;
            demoTextures = textures;
            EXPECT_GT(buffers, 20u);
        } else if (c.extra == TExtra::Kept) {
            EXPECT_EQ(buffers, demoBuffers + 2); // vertices and indices
            EXPECT_EQ(textures, demoTextures + 1);
        } else {
            EXPECT_EQ(buffers, demoBuffers);
            EXPECT_EQ(textures, demoTextures);
        }
        VoWinMng::getInstance()->releaseWindows();
    }
}

// The crate sample, read in the full mode, in front of the camera.
Sp<VoScene> crateScene(const std::string& sObj)
{
    auto scn = makeSp<VoScene>();
    auto model = makeSp<VoModel>();
    EXPECT_TRUE(model->loadFile(sObj, VoModel::TObjMode::Full));
    auto obj = makeSp<VoObject>(model);
    obj->setPos(TVec3(0.0f, -0.6f, -2.2f));
    scn->addObj(obj);
    scn->getLights()[0]->setLightColor(TColor(1));
    return scn;
}

// The model's texture file (and the OBJ file itself) deleted between the loss
// and the restore: one error for the texture, the model draws as one whose
// texture never loaded (white under its material), no crash.
TEST_F(AutoRestore, TextureFileGoneBeforeTheRestoreDrawsWhite)
{
    const fs::path dir = fs::path(outDir()) / "scene" / "restore_gone";
    fs::remove_all(dir);
    fs::create_directories(dir / "textures");
    const fs::path samples = fs::path(resDir()) / "samples";
    fs::copy_file(samples / "crate.obj", dir / "crate.obj");
    fs::copy_file(samples / "crate.mtl", dir / "crate.mtl");
    fs::copy_file(samples / "textures" / "wood planks.jpg", dir / "textures" / "wood planks.jpg");
    const std::string sObj = (dir / "crate.obj").string();

    votest::TFrame before, after;
    {
        votest::LogCapture quiet;
        votest::TestApp app(resDir());
        VoEng::getInstance()->m_cfg.m_isAutoRestore = true;
        app.addWindow(onceWindow([&](votest::BuilderWindow& w) { w.addScene(crateScene(sObj)); }));
        votest::startSurface(K_size);
        votest::runFrames(3);
        before = votest::readFrame(W, H);
        fs::remove_all(dir);

        votest::LogCapture log;
        ASSERT_NO_FATAL_FAILURE(loseContext());
        votest::runFrames(2); // tried once, not again each frame
        after = votest::readFrame(W, H);
        EXPECT_EQ(log.count("ctl:ERROR"), 1u) << log.text();
        EXPECT_EQ(log.count("ctl:ERROR:CTexAdpStd restore: texture file gone ["), 1u);
        VoWinMng::getInstance()->releaseWindows();
    }
    EXPECT_FALSE(votest::matchesFrame("crate_textured", before, after));

    // The same model read while its texture file is missing.
    fs::create_directories(dir);
    fs::copy_file(samples / "crate.obj", dir / "crate.obj");
    fs::copy_file(samples / "crate.mtl", dir / "crate.mtl");
    votest::LogCapture quiet;
    votest::TestApp app(resDir());
    app.addWindow(onceWindow([&](votest::BuilderWindow& w) { w.addScene(crateScene(sObj)); }));
    votest::startSurface(K_size);
    votest::runFrames(3);
    EXPECT_TRUE(votest::matchesFrame("crate_white", votest::readFrame(W, H), after));
    fs::remove_all(dir);
}

} // namespace
