// Two-stage model loading on the real driver: read (no GL call) then build
// makes what VoModel::loadFile makes: the same children, log lines, upload
// calls and pixels, in both OBJ modes, also for files that fail.
#include "ModelFileKit.h"

#include "BadImageFiles.h"
#include "GLRecorder.h"
#include "EngineGLTest.h"
#include "LogCapture.h"
#include "SceneHarness.h"

#include <core/VoRenderAdpStd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

using namespace Vo3d;
using std::string;
using std::vector;

namespace {

// What one loading gave.
struct TLoad {
    // Set even when the loading failed, so that whatever a failed file leaves behind is compared
    // too.
    Sp<const VoModel> m_pModel;
    bool m_isOK = false;
    vector<string> m_log;
    vector<string> m_uploads;
    // Filled only by viaReadBuild; loadFile has no separate reading stage to count, so there it
    // stays 0.
    size_t m_nReadCalls = 0; // GL calls while reading
};

string modeName(VoModel::TObjMode mode) { return mode == VoModel::TObjMode::Full ? "full" : "strict"; }

// The reference loading: one recording spans the whole of loadFile, and uploadCalls then keeps the
// part of it that is compared with build().
TLoad viaLoadFile(const string& sFile, VoModel::TObjMode mode)
{
    TLoad r;
    votest::LogCapture log;
    votest::GLRecording rec;
    Sp<VoModel> p = makeSp<VoModel>();
    r.m_isOK = p->loadFile(sFile, mode);
    r.m_uploads = votest::uploadCalls(rec.calls());
    r.m_pModel = p;
    r.m_log = log.lines();
    return r;
}

// Runs the two stages under one log but two GL recordings. build() is called whatever read()
// returned, since failing files must also end in the same model.
TLoad viaReadBuild(const string& sFile, VoModel::TObjMode mode, int threads)
{
    TLoad r;
    votest::LogCapture log;
    VoModelFile file;
    VoModelFile::TCfg cfg;
    cfg.m_mode = mode;
    cfg.m_threads = threads;
    {
        // The inner scope ends this recording before the next one starts, so calls made while
        // reading are counted apart from the uploads of build().
        votest::GLRecording rec;
        r.m_isOK = file.read(sFile, cfg);
        r.m_nReadCalls = rec.calls().size();
    }
    votest::GLRecording rec;
    r.m_pModel = file.build();
    r.m_uploads = votest::uploadCalls(rec.calls());
    r.m_log = log.lines();
    return r;
}

// Gives null when the model has no mesh or its adapter is of another type, so callers must check
// it. The adapter still belongs to the mesh and must not outlive it.
const CMeshAdpStd* meshAdp(const VoModel& m)
{
    return m.getMesh() ? dynamic_cast<const CMeshAdpStd*>(m.getMesh()->m_renderAdp.get()) : nullptr;
}

// The same tree: names, meshes, materials (by value) and textures.
void expectSameModel(const VoModel& a, const VoModel& b)
{
    // Compares the root's name and one level of children, pairing them by index. A fatal failure
    // leaves only this function; the calling test goes on with its next case.
    EXPECT_EQ(a.getName(), b.getName());
    const SpAry<const VoModel>& ka = a.getChildModels();
    const SpAry<const VoModel>& kb = b.getChildModels();
    ASSERT_EQ(ka.size(), kb.size());
    for (size_t i = 0; i < ka.size(); i++) {
        const VoModel& ca = *ka[i];
        const VoModel& cb = *kb[i];
        const CMeshAdpStd* ma = meshAdp(ca);
        const CMeshAdpStd* mb = meshAdp(cb);
        ASSERT_TRUE(ma && mb) << i;
        EXPECT_EQ(ma->getName(), mb->getName()) << i;
        EXPECT_EQ(ma->getVertNum(), mb->getVertNum()) << i;
        EXPECT_EQ(ca.getMaterial()->m_sName, cb.getMaterial()->m_sName) << i;
        EXPECT_EQ(ca.getMaterial()->m_dfs, cb.getMaterial()->m_dfs) << i;
        // Textures are compared by validity and size only; their content is covered by the pixel
        // test below.
        EXPECT_EQ(ca.getTexture()->isValid(), cb.getTexture()->isValid()) << i;
        EXPECT_EQ(ca.getTexture()->getSize(), cb.getTexture()->getSize()) << i;
        // Children sharing a texture in one share it in the other.
        for (size_t j = 0; j < i; j++)
            EXPECT_EQ(ka[j]->getTexture() == ca.getTexture(), kb[j]->getTexture() == cb.getTexture()) << i << " " << j;
    }
}

class ModelFile : public votest::EngineGLTest {};

} // namespace

TEST_F(ModelFile, ReadThenBuildMakesWhatLoadFileMakes)
{
    const std::vector<unsigned char> badJpeg = votest::jpegFailsWithoutReason();
    votest::writeTestFile("model_file_bad.jpg", string(badJpeg.begin(), badJpeg.end()));
    // Both materials name a texture that cannot be used, m a broken JPEG and n a file that does
    // not exist, so the log lines about textures are compared as well.
    votest::writeTestFile("model_file.mtl", "newmtl m\nKd 1 0.5 0\nmap_Kd model_file_bad.jpg\n"
                                            "newmtl n\nKd 0 1 0\nmap_Kd model_file_missing.png\n");
    // Two complete triangles in separate objects come first, then a last face with four corners
    // and no vt or vn, so a reader that rejects that line has already taken in good parts.
    const string sBadLine = votest::writeTestFile(
        "model_file_badline.obj", "mtllib model_file.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\n"
                                  "usemtl m\nf 1/1/1 2/1/1 3/1/1\no B\nusemtl n\nf 1/1/1 2/1/1 3/1/1\nf 1 2 3 4\n");
    // The last path is never written, which covers a file that cannot be opened.
    const string files[] = {resDir() + "samples/scene.obj", resDir() + "samples/crate.obj", sBadLine,
                            outDir() + "model_file_no_such.obj"};
    for (const string& sFile : files) {
        for (VoModel::TObjMode mode : {VoModel::TObjMode::Strict, VoModel::TObjMode::Full}) {
            SCOPED_TRACE(sFile + " " + modeName(mode));
            const TLoad want = viaLoadFile(sFile, mode);
            for (int threads : {1, 2, 3}) {
                SCOPED_TRACE("threads " + std::to_string(threads));
                TLoad got = viaReadBuild(sFile, mode, threads);
                // Reading must make no GL call at all, as it is meant to run on threads without a
                // GL context.
                EXPECT_EQ(0u, got.m_nReadCalls);
                EXPECT_EQ(want.m_isOK, got.m_isOK);
                EXPECT_EQ(want.m_uploads, got.m_uploads);
                expectSameModel(*want.m_pModel, *got.m_pModel);
                // The same lines; their order differs: loadFile makes each
                // child at its cut (the texture lines come with it), build
                // after the reading, and with more threads the pictures
                // decode beside the text.
                vector<string> wantLog = want.m_log;
                // want serves all three thread counts and is const, so its lines are sorted in a
                // copy.
                std::sort(wantLog.begin(), wantLog.end());
                std::sort(got.m_log.begin(), got.m_log.end());
                EXPECT_EQ(wantLog, got.m_log);
            }
        }
    }
}

// build() without an earlier read() must still return a model rather than null, just one without
// children.
TEST_F(ModelFile, NothingReadBuildsAnEmptyModel)
{
    VoModelFile file;
    Sp<VoModel> p = file.build();
    ASSERT_TRUE(p);
    EXPECT_EQ(0u, p->getChildModels().size());
}

// A window whose scene shows a model built in its onInit, on the GL thread,
// from a file read earlier on another thread: the loading-screen pattern.
class ModelFileImage : public votest::GLTest {
protected:
    // Draws the model that makeModel returns and gives back the frame as 128 x 128 pixels of 4
    // bytes. makeModel runs inside the window's builder, so its GL work happens there and not in
    // the caller.
    std::vector<uint8_t> render(const std::function<Sp<const VoModel>()>& makeModel)
    {
        votest::TestApp app(resDir());
        auto win = makeSp<votest::BuilderWindow>([&](votest::BuilderWindow& w) {
            auto scn = makeSp<VoScene>();
            auto obj = makeSp<VoObject>(makeModel());
            obj->setPos(TVec3(0.0f, -0.3f, -4.0f));
            obj->setQuat(glm::angleAxis(0.6f, TVec3(0.3f, 1.0f, 0.0f)));
            scn->addObj(obj);
            scn->getLights()[0]->setLightColor(TColor(1, 1, 1, 1));
            w.addScene(scn);
        });
        app.addWindow(win);
        votest::startSurface(TSize(128.0f, 128.0f));
        votest::runFrames(4);
        // The pixels have to be read while the window still exists. The window manager is one
        // shared instance, so the windows are then released before the next render adds its own.
        std::vector<uint8_t> px = readPixels(0, 0, 128, 128);
        VoWinMng::getInstance()->releaseWindows();
        return px;
    }
};

TEST_F(ModelFileImage, BuiltModelDrawsTheSamePixelsAsLoadFile)
{
    for (VoModel::TObjMode mode : {VoModel::TObjMode::Strict, VoModel::TObjMode::Full}) {
        const string sFile = resDir() + "samples/scene.obj";
        const std::vector<uint8_t> want = render([&] {
            Sp<VoModel> p = makeSp<VoModel>();
            p->loadFile(sFile, mode);
            return p;
        });
        VoModelFile file;
        VoModelFile::TCfg cfg;
        cfg.m_mode = mode;
        cfg.m_threads = 2;
        std::thread worker([&] { file.read(sFile, cfg); });
        // Joining before build() makes everything the worker wrote to file visible to this thread,
        // and no read is still running when the model is built.
        worker.join();
        const std::vector<uint8_t> got = render([&] { return file.build(); });
        size_t nBackground = 0;
        // Counts the pixels with the same red, green and blue as the first one, which is taken as
        // background.
        for (size_t i = 0; i + 3 < want.size(); i += 4)
            nBackground += want[i] == want[0] && want[i + 1] == want[1] && want[i + 2] == want[2] ? 1u : 0u;
        // Two blank frames would also be equal, so at least one of the 65536 / 4 = 16384 pixels
        // must differ from the background before the exact comparison means anything.
        EXPECT_LT(nBackground, want.size() / 4) << "the model shows"; // not all background
        EXPECT_TRUE(want == got) << modeName(mode);
    }
}
