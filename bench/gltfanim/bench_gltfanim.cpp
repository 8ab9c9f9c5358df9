// What glTF animation costs a frame, at 800 x 480 on the headless host: a
// skinned tube (20,000 vertices, 60 joints) and 100 animated props (30
// nodes each) in one scene.
//   Frame/still      the frame without animation (drawUpdate + glFinish)
//   Frame/playing    the same frame with every animation playing
//   Update/...       the animations' update alone (pose, skinning, the
//                    vertex upload), no drawing: what animation adds
//   EGL_PLATFORM=surfaceless build/<dir>/bench/gltfanim/bench_gltfanim
#include "AnimBenchFiles.h"
#include "SceneHarness.h"

#include <BenchHost.h>

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

using namespace Vo3d;

namespace {

constexpr int W = 800, H = 480;
constexpr int K_props = 100;
const std::string K_tube = std::string(VOBENCH_OUT_DIR) + "bench_tube.glb";
const std::string K_prop = std::string(VOBENCH_OUT_DIR) + "bench_prop.glb";

std::string resDir()
{
    const char* p = std::getenv("VOENG_RES_DIR");
    return p ? p : VOENG_RES_DIR_DEFAULT;
}

enum class TE_what { Tube, Props, Both };

// The loaded files and the scene showing them.
struct CAnimScene {
    std::vector<std::unique_ptr<VoGltf>> m_gltfs;
    Sp<VoScene> build(TE_what what)
    {
        auto scn = makeSp<VoScene>();
        if (what != TE_what::Props)
            add(*scn, K_tube, TVec3(-2.0f, -3.0f, -9.0f));
        for (int i = 0; what != TE_what::Tube && i < K_props; i++)
            add(*scn, K_prop, TVec3(-1.0f + 0.4f * (float)(i % 10), -2.0f + 0.4f * (float)(i / 10), -6.0f));
        return scn;
    }
    void add(VoScene& scn, const std::string& sFile, const TVec3& pos)
    {
        m_gltfs.emplace_back(new VoGltf());
        if (!m_gltfs.back()->loadFile(sFile))
            return;
        m_gltfs.back()->getRoot()->setPos(pos);
        scn.addObj(m_gltfs.back()->getRoot());
    }
    void play()
    {
        for (auto& g : m_gltfs)
            g->playAnim(0, true);
    }
    void update(float dt)
    {
        for (auto& g : m_gltfs)
            if (g->getRoot())
                g->getRoot()->update(dt);
    }
};

bool writeFiles(benchmark::State& st)
{
    static const bool isOK = vobench::writeSkinnedTube(K_tube) && vobench::writeAnimatedProp(K_prop);
    if (!isOK)
        st.SkipWithError("cannot write the benchmark's files");
    return isOK;
}

enum class TE_play { None, InFrame, ByHand };

// Runs body once per iteration with the scene drawn and ready; the
// animations play (looping) unless play is None, moved on by the scene's
// update (InFrame) or only by body (ByHand).
template <class F> void withScene(benchmark::State& st, TE_what what, TE_play play, F body)
{
    const CBenchHost host(st, W, H);
    if (!host || !writeFiles(st))
        return;
    CAnimScene anim;
    {
        votest::TestApp app(resDir());
        app.addWindow(makeSp<votest::BuilderWindow>([&](votest::BuilderWindow& w) {
            Sp<VoScene> scn = anim.build(what);
            if (play != TE_play::None)
                anim.play();
            if (play == TE_play::InFrame)
                scn->setOnUpdatCallBack([&anim](float dt) { anim.update(dt); });
            w.addScene(scn);
        }));
        votest::startSurface(TSize(W, H));
        votest::runFrames(3);
        glFinish();
        if (!VoEng::getInstance()->isEnabled())
            st.SkipWithError("the engine did not start (shader folder?)");
        else
            for (auto _ : st)
                body(anim);
        VoWinMng::getInstance()->releaseWindows();
    }
}

void frame(CAnimScene&)
{
    VoWinMng::getInstance()->drawUpdate(0.016f);
    glFinish();
}

void BM_Frame(benchmark::State& st)
{
    withScene(st, TE_what::Both, st.range(0) ? TE_play::InFrame : TE_play::None, frame);
    st.SetLabel(st.range(0) ? "playing" : "still");
}

void BM_Update(benchmark::State& st)
{
    const TE_what what = (TE_what)st.range(0);
    withScene(st, what, TE_play::ByHand, [](CAnimScene& a) { a.update(0.016f); });
    const char* labels[] = {"skinned tube", "100 props", "both"};
    st.SetLabel(labels[st.range(0)]);
}

} // namespace

BENCHMARK(BM_Frame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Update)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
