// Reading model files off the GL thread: a worker reads while the GL thread
// draws frames and makes no GL call of its own; progress grows to 1 on the
// reading thread; a cancel stops the reading with one line. Also run under
// ThreadSanitizer.
#include "ModelFileKit.h"

#include "GLRecorder.h"
#include "EngineGLTest.h"
#include "LogCapture.h"

#include <GLES2/gl2.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace Vo3d;
using std::string;
using std::vector;

namespace {

struct TProgressCase {
    VoModel::TObjMode m_mode;
    int m_threads;
};
const TProgressCase K_cases[] = {{VoModel::TObjMode::Strict, 1}, {VoModel::TObjMode::Strict, 3},
                                 {VoModel::TObjMode::Full, 1},   {VoModel::TObjMode::Full, 2},
                                 {VoModel::TObjMode::Full, 3}};

string caseName(const TProgressCase& c)
{
    return string(c.m_mode == VoModel::TObjMode::Full ? "full" : "strict") + ", threads " + std::to_string(c.m_threads);
}

// About 1.5 MB of OBJ text (read in several blocks and, by a parsing
// thread, in three batches) and a texture.
string bigObj()
{
    static const string s_sFile = [] {
        VoImg img(TSize(4, 4));
        img.fillColor(VoImg::TPixel(0, 255, 0, 255));
        EXPECT_TRUE(img.saveFile(votest::testOutDir() + "model_thr.png"));
        votest::writeTestFile("model_thr.mtl", "newmtl m\nKd 1 1 1\nmap_Kd model_thr.png\n");
        return votest::writeGridObj("model_thr_grid.obj", 110, "model_thr.mtl");
    }();
    return s_sFile;
}

class ModelFileThreads : public votest::EngineGLTest {};

} // namespace

TEST_F(ModelFileThreads, WorkerReadsWhileTheGLThreadDrawsAndMakesNoGLCall)
{
    const string sFile = bigObj();
    for (const TProgressCase& c : K_cases) {
        SCOPED_TRACE(caseName(c));
        Sp<const VoModel> pCube = VoModel::createCube(TVec3(0.5f), TVec3(0.0f), TColor(1, 0, 0, 1));
        VoModelFile file;
        VoModelFile::TCfg cfg;
        cfg.m_mode = c.m_mode;
        cfg.m_threads = c.m_threads;
        std::atomic<bool> isDone{false};
        bool isOK = false;
        size_t nFrames = 0;
        vector<string> otherCalls;
        {
            votest::GLRecording rec;
            std::thread worker([&] {
                isOK = file.read(sFile, cfg);
                isDone = true;
            });
            while (!isDone || nFrames < 3) { // the GL thread goes on drawing frames
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                pCube->draw();
                glFinish();
                ++nFrames;
            }
            worker.join();
            otherCalls = votest::GLRecorder::otherThreadCalls();
            EXPECT_GE(rec.count("glDrawElements"), nFrames); // the record did see this thread's calls
        }
        EXPECT_TRUE(isOK);
        EXPECT_TRUE(otherCalls.empty()) << otherCalls.size() << " GL calls from the worker, the first: " << otherCalls[0];
        Sp<VoModel> pModel = file.build();
        ASSERT_EQ(110u, pModel->getChildModels().size());
        EXPECT_TRUE(pModel->getChildModels()[0]->getTexture()->isValid());
    }
}

TEST(ModelFileProgress, GrowsAndEndsAtOne)
{
    const string sFile = bigObj();
    for (const TProgressCase& c : K_cases) {
        SCOPED_TRACE(caseName(c));
        VoModelFile file;
        VoModelFile::TCfg cfg;
        cfg.m_mode = c.m_mode;
        cfg.m_threads = c.m_threads;
        vector<float> seen;
        const std::thread::id reader = std::this_thread::get_id();
        size_t nOtherThread = 0;
        ASSERT_TRUE(file.read(sFile, cfg, [&](float f) {
            seen.push_back(f);
            nOtherThread += std::this_thread::get_id() != reader ? 1u : 0u;
            return true;
        }));
        // Several blocks (or, with a parsing thread, several batches taken
        // by the calling thread, however far ahead the parsing thread has
        // read): some steps between 0 and 1.
        ASSERT_GE(seen.size(), 3u);
        EXPECT_LE(seen.size(), 102u);
        EXPECT_EQ(0u, nOtherThread);
        EXPECT_EQ(1.0f, seen.back());
        EXPECT_GE(seen.front(), 0.0f);
        for (size_t i = 1; i < seen.size(); i++)
            EXPECT_LT(seen[i - 1], seen[i]) << i;
    }
}

TEST(ModelFileProgress, CancelStopsTheReadingWithOneLine)
{
    const string sFile = bigObj();
    for (const TProgressCase& c : K_cases) {
        for (int cancelAt : {1, 2}) {
            SCOPED_TRACE(caseName(c) + ", cancelled at call " + std::to_string(cancelAt));
            VoModelFile file;
            VoModelFile::TCfg cfg;
            cfg.m_mode = c.m_mode;
            cfg.m_threads = c.m_threads;
            int nCalls = 0;
            votest::LogCapture log;
            EXPECT_FALSE(file.read(sFile, cfg, [&](float) { return ++nCalls < cancelAt; }));
            EXPECT_EQ(cancelAt, nCalls); // never asked again
            EXPECT_EQ(1u, log.count("ctl:INFO:VoModelFile::read() cancelled [" + sFile + "]\n")) << log.text();
            EXPECT_EQ(0u, log.count("ctl:ERROR:")) << log.text();
            EXPECT_EQ(0u, file.build()->getChildModels().size()); // nothing half-read is built
        }
    }
}

TEST(ModelFileProgress, ReadingAgainAfterACancelReadsItAll)
{
    const string sFile = bigObj();
    VoModelFile file;
    EXPECT_FALSE(file.read(sFile, VoModelFile::TCfg(), [](float) { return false; }));
    EXPECT_TRUE(file.read(sFile));
}
