// One frame of a scene at 800 x 480 on the headless host, glFinish included:
// the window manager's drawUpdate (frame start, clear, update, draw) until
// the driver has finished the pixels.
//   EGL_PLATFORM=surfaceless build/<dir>/bench/frame/bench_frame
#include "SceneBuilders.h"
#include "SceneHarness.h"

#include <BenchHost.h>

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace Vo3d;

namespace {

constexpr int W = 800;
constexpr int H = 480;

std::string resDir()
{
    const char* p = std::getenv("VOENG_RES_DIR");
    return p ? p : VOENG_RES_DIR_DEFAULT;
}

// A grid of n x n cubes, for how the frame time grows with the object count.
Sp<VoScene> buildCubeGrid(int n)
{
    auto scn = makeSp<VoScene>();
    auto model = VoModel::createCube(TVec3(0.2f), TVec3(0.0f), TColor(0.3f, 0.6f, 0.9f, 1.0f));
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            auto obj = makeSp<VoObject>(model);
            obj->setPos(TVec3(-2.0f + 4.0f * (float)x / (float)n, -1.2f + 2.4f * (float)y / (float)n, -5.0f));
            scn->addObj(obj);
        }
    return scn;
}

void runFrameBench(benchmark::State& st, std::function<Sp<VoScene>()> build)
{
    const CBenchHost host(st, W, H);
    if (!host)
        return;
    {
        votest::TestApp app(resDir());
        app.addWindow(makeSp<votest::BuilderWindow>([&](votest::BuilderWindow& w) { w.addScene(build()); }));
        votest::startSurface(TSize(W, H));
        votest::runFrames(3); // engine start, scene start, first frame
        glFinish();
        if (!VoEng::getInstance()->isEnabled()) {
            st.SkipWithError("the engine did not start (shader folder?)");
        } else {
            for (auto _ : st) {
                VoWinMng::getInstance()->drawUpdate(0.016f);
                glFinish();
            }
        }
        VoWinMng::getInstance()->releaseWindows();
    }
}

void BM_CubeSceneFrame_800x480(benchmark::State& st) { runFrameBench(st, votest::buildLitCubeScene); }

void BM_CubeGridFrame_800x480(benchmark::State& st)
{
    const int n = (int)st.range(0);
    runFrameBench(st, [n] { return buildCubeGrid(n); });
    st.counters["objects"] = (double)(n * n);
}

} // namespace

BENCHMARK(BM_CubeSceneFrame_800x480)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CubeGridFrame_800x480)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
