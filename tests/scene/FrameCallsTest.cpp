// The GL call stream of whole frames: the vo-render demo and a scene of many
// objects sharing one model set no state already in force, and the demo
// frame stays within its call budget.
#include "DemoScene.h"
#include "SceneBuilders.h"
#include "SceneHarness.h"

#include <GLRedundant.h>
#include <GLTest.h>
#include <LogCapture.h>

#include <glm/gtc/quaternion.hpp>

using namespace Vo3d;

namespace {

constexpr int W = 256;
constexpr int H = 256;
// The demo frame: 16 draws, two scenes (one drawn into a texture) and a
// heads-up line of text took 268 calls when this budget was set (263 once
// the frame stopped asking the GL for state); the same demo without the text
// and the target screen (10 draws) took 141. With the glTF sample added (two
// more draws, each with its own material and texture) the frame takes 301.
constexpr size_t K_demoCallBudget = 320;

class FrameCalls : public votest::GLTest {
protected:
    void TearDown() override
    {
        {
            votest::LogCapture quiet;
            VoWinMng::getInstance()->releaseWindows();
        }
        votest::GLTest::TearDown();
    }
    // One steady frame (after start-up and two drawn frames), recorded.
    static std::vector<votest::GLCall> recordFrame()
    {
        votest::runFrames(4);
        votest::GLRecording rec;
        votest::runFrames(1);
        rec.stop();
        return rec.calls();
    }
};

TEST_F(FrameCalls, DemoFrameSetsNoStateTwiceAndKeepsItsBudget)
{
    votest::LogCapture quiet;
    votest::TestApp app(resDir());
    app.addWindow(makeSp<votest::BuilderWindow>([this](votest::BuilderWindow& w) {
        auto scn = makeSp<vorender::DemoScene>(resDir(), TSize(W, H));
        EXPECT_TRUE(scn->build());
        w.addScene(scn);
    }));
    votest::startSurface(TSize(W, H));
    const std::vector<votest::GLCall> calls = recordFrame();
    size_t draws = 0;
    for (const votest::GLCall& c : calls)
        draws += c.name == "glDrawElements" ? 1u : 0u;
    EXPECT_GE(draws, 10u);
    EXPECT_LE(calls.size(), K_demoCallBudget);
    EXPECT_EQ(votest::redundantCalls(calls), std::vector<std::string>{});
    // Framebuffer, viewport and clear colour come from the state tracker: a
    // glGet* would wait for the GL on many drivers.
    std::vector<std::string> queries;
    for (const votest::GLCall& c : calls)
        if (c.name.rfind("glGet", 0) == 0)
            queries.push_back(c.name);
    EXPECT_EQ(queries, std::vector<std::string>{});
    std::printf("demo frame: %zu GL calls, %zu draws\n", calls.size(), draws);
}

// 100 objects of one model: after the first object only the model-view and
// normal matrices and the draw are sent.
TEST_F(FrameCalls, SharedModelSendsMatricesAndDrawPerObject)
{
    votest::LogCapture quiet;
    votest::TestApp app(resDir());
    app.addWindow(makeSp<votest::BuilderWindow>([](votest::BuilderWindow& w) {
        auto scn = makeSp<VoScene>();
        auto model = VoModel::createCube(TVec3(0.2f), TVec3(0.0f), TColor(0.3f, 0.6f, 0.9f, 1.0f));
        for (int i = 0; i < 100; i++) {
            auto obj = makeSp<VoObject>(model);
            obj->setPos(TVec3(-2.0f + 0.4f * (float)(i % 10), -2.0f + 0.4f * (float)(i / 10), -6.0f));
            obj->setQuat(glm::angleAxis(0.01f * (float)i, TVec3(0.0f, 1.0f, 0.0f))); // a normal matrix each
            scn->addObj(obj);
        }
        w.addScene(scn);
    }));
    votest::startSurface(TSize(W, H));
    const std::vector<votest::GLCall> calls = recordFrame();
    EXPECT_EQ(votest::redundantCalls(calls), std::vector<std::string>{});
    size_t draws = 0, matrices = 0, other = 0;
    for (const votest::GLCall& c : calls) {
        if (c.name == "glDrawElements")
            draws++;
        else if (c.name == "glUniformMatrix4fv" || c.name == "glUniformMatrix3fv")
            matrices++;
        else
            other++;
    }
    EXPECT_EQ(draws, 100u);
    EXPECT_EQ(matrices, 201u); // and the model-view of the scene's root node, which has no model
    EXPECT_LE(other, 2u); // the clear, and nothing else in a steady frame
}

} // namespace
