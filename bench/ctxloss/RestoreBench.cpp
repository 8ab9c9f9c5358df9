// Soak of restore after a context loss (VoEng::TCfg::m_isAutoRestore) with
// the vo-render demo scene: per cycle the context is destroyed and made
// again, the host reports the new surface and ticks frames; the engine
// starts and brings the demo back with no application code. Reports the GL
// names alive (glIs* probe) and the device objects tracked
// (TGLGenStamp::liveCount) after the first restore and after the last, the
// growth of resident memory between them, the median time of the start
// frame plus the first restored frame, that of a steady frame, and the bytes
// a model read from a file keeps for the restore per byte of the file.
//
//   bench_restore             # 1,000 cycles
#include "BenchStats.h"
#include "CtxProbe.h"
#include "DemoScene.h"
#include "VoHostEGL.h"

#include <core/VoGLGen.h>
#include <core/VoRenderAdpStd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <set>
#include <vector>

namespace {

using namespace Vo3d;

constexpr int K_size = 256;

class QuietLog : public LogHandler {
public:
    void logMsgBase(const string&) override {}
};

// Builds the demo on its first start only; later starts just start the engine.
class DemoWindow : public VoWindow {
public:
    Sp<vorender::DemoScene> m_pScene;

protected:
    void onInit() override
    {
        VoWindow::onInit();
        if (m_pScene)
            return;
        m_pScene = makeSp<vorender::DemoScene>(VOBENCH_RES_DIR, TSize(K_size, K_size));
        m_pScene->build();
        addScene(m_pScene);
    }
};

class DemoApp : public VoApp {
public:
    DemoApp() { m_cfg.m_sPathRes = VOBENCH_RES_DIR; }
};

double secondsOf(const std::function<void()>& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Bytes the meshes and textures of a model tree keep for a restore, each
// shared one (the default white texture) counted once.
size_t keptBytes(const VoModel& root)
{
    size_t n = 0;
    std::set<const void*> seen;
    std::function<void(const VoModel&)> walk = [&](const VoModel& m) {
        const VoMesh* pMesh = m.getMesh().get();
        const VoTexture* pTex = m.getTexture().get();
        auto pMeshAdp = dynamic_cast<const CMeshAdpStd*>(pMesh ? pMesh->m_renderAdp.get() : nullptr);
        auto pTexAdp = dynamic_cast<const CTexAdpStd*>(pTex ? pTex->m_pRenderAdp.get() : nullptr);
        n += pMeshAdp && seen.insert(pMeshAdp).second ? pMeshAdp->keptBytes() : 0;
        n += pTexAdp && seen.insert(pTexAdp).second ? pTexAdp->keptBytes() : 0;
        for (const Sp<const VoModel>& c : m.getChildModels().all())
            if (c)
                walk(*c);
    };
    walk(root);
    return n;
}

// Bytes kept for the sample model in the full mode, per byte of its file.
double keptPerFileByte(const string& sFile)
{
    VoModel model;
    model.loadFile(sFile, VoModel::TObjMode::Full);
    FILE* f = std::fopen(sFile.c_str(), "rb");
    long size = 0;
    if (f && std::fseek(f, 0, SEEK_END) == 0)
        size = std::ftell(f);
    if (f)
        std::fclose(f);
    return size > 0 ? (double)keptBytes(model) / (double)size : 0.0;
}

// A new context of the demo's size, current; null when none can be had.
VoHostEGL* newHost()
{
    VoHostEGL* host = voHostCreate(K_size, K_size);
    if (host && voHostMakeCurrent(host))
        return host;
    voHostDestroy(host);
    return nullptr;
}

void surfaceAgain(VoHostEGL*& host)
{
    voHostDestroy(host);
    host = newHost();
    VoWinMng::getInstance()->initWindows();
    VoWinMng::getInstance()->onScreenSize(TSize(K_size, K_size));
}

void BM_DemoRestore(benchmark::State& state)
{
    const int cycles = (int)state.range(0);
    VoHostEGL* host = newHost();
    if (!host) {
        state.SkipWithError(voHostLastError());
        return;
    }
    QuietLog quiet;
    LogHandler* pPrev = LogHandler::getCurHandler();
    LogHandler::setCurHandler(&quiet);
    DemoApp app;
    VoApp::setInstance(&app);
    VoWinMng::setInstance(makeSp<VoWinMng>());
    VoEng::getInstance()->m_cfg.m_isAutoRestore = true;
    auto win = makeSp<DemoWindow>();
    VoWinMng::getInstance()->addWindow(win);
    Sp<VoWinMng> mng = VoWinMng::getInstance();
    mng->initWindows();
    mng->onScreenSize(TSize(K_size, K_size));
    mng->drawUpdate(0.016f); // engine start, build
    mng->drawUpdate(0.016f); // scene start
    mng->drawUpdate(0.016f); // sub-scenes start

    std::vector<double> restoreSec, frameSec;
    size_t rss0 = 0, tracked0 = 0;
    vobench::TNames names0;
    for (auto _ : state) {
        for (int i = 0; i < cycles && host; i++) {
            surfaceAgain(host);
            restoreSec.push_back(secondsOf([&] {
                mng->drawUpdate(0.016f); // engine start
                mng->drawUpdate(0.016f); // restore and draw
                glFinish();
            }));
            frameSec.push_back(secondsOf([&] {
                mng->drawUpdate(0.016f);
                glFinish();
            }));
            if (i == 0) {
                rss0 = vobench::residentBytes();
                tracked0 = TGLGenStamp::liveCount();
                names0 = vobench::liveNames();
            }
        }
    }
    if (!host) {
        state.SkipWithError("context lost for good");
        LogHandler::setCurHandler(pPrev);
        return;
    }
    const vobench::TNames names = vobench::liveNames();
    state.counters["cycles"] = cycles;
    state.counters["tracked_first"] = (double)tracked0;
    state.counters["tracked_last"] = (double)TGLGenStamp::liveCount();
    state.counters["buffers_first"] = (double)names0.buffers;
    state.counters["buffers_last"] = (double)names.buffers;
    state.counters["textures_first"] = (double)names0.textures;
    state.counters["textures_last"] = (double)names.textures;
    state.counters["programs_last"] = (double)names.programs;
    state.counters["fbos_last"] = (double)names.framebuffers;
    state.counters["rss_growth_KiB"] = ((double)vobench::residentBytes() - (double)rss0) / 1024.0;
    state.counters["restore_ms_median"] = vobench::median(restoreSec) * 1e3;
    state.counters["frame_ms_median"] = vobench::median(frameSec) * 1e3;
    state.counters["kept_per_file_byte"] = keptPerFileByte(string(VOBENCH_RES_DIR) + "samples/scene.obj");
    mng->releaseWindows();
    VoWinMng::setInstance(makeSp<VoWinMng>());
    VoApp::setInstance(nullptr);
    voHostDestroy(host);
    LogHandler::setCurHandler(pPrev);
}

BENCHMARK(BM_DemoRestore)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
