// Soak of context loss and restore, the way Android apps live: per cycle the
// engine is started, the application builds a textured mesh and draws, and
// the surface goes. Reports, per case, the GL names alive in the context while
// the last cycle draws (running_*) and after its release (live_*; buffers,
// textures, programs, probed with glIs*), the device objects the engine still
// tracks, and the growth of resident memory from cycle 20 to the end.
//
//   bench_ctxloss                      # 1,000 cycles per case
//   bench_ctxloss --benchmark_filter=Kept
//
// Cases:
//   NewContext_Kept     context destroyed and made again, host reports the new
//                       surface, the app keeps last cycle's objects until it
//                       has built new ones
//   Preserved_Kept      one context kept throughout (preserved on pause);
//                       release and restart, objects kept past the release
//   Preserved_Dropped   the same, objects dropped before the release
//   NewContext_Baseline context destroyed and made again, no engine at all
#include <core/VoGLGen.h>
#include <core/VoRenderAdpStd.h>
#include <core/VoRenderEng.h>

#include "CtxProbe.h"
#include "RenderTestMeshes.h"
#include "VoHostEGL.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>



namespace {

using namespace Vo3d;
using vobench::liveNames;
using vobench::residentBytes;
using vobench::TNames;

constexpr int K_size = 64;
constexpr int K_warmCycles = 20; // memory growth is counted from here on

class QuietLog : public LogHandler {
public:
    void logMsgBase(const string&) override {}
};

// What the application holds between cycles.
struct TAppObjs {
    Sp<CRenderAdp::CMeshAdp> mesh;
    Sp<CRenderAdp::CTexAdp> tex;
};

void buildAndDraw(TAppObjs& app, const TMeshData& md, const VoImg& img)
{
    Sp<CRenderAdp> adp = VoRenderEng::getInstance()->getCurRenderAdp();
    TAppObjs fresh;
    fresh.mesh = adp->createMeshAdp(md);
    fresh.tex = adp->createTextureAdp(img);
    app = fresh; // last cycle's objects go only now
    VoRenderEng::getInstance()->clearScreen(TColor(0, 0, 0, 1));
    adp->applyMaterial(TMaterial());
    CRenderAdp::TRenderMatrix rm;
    adp->applyMatrix(rm);
    app.tex->render();
    app.mesh->render();
}

enum class TCase { NewContextKept, PreservedKept, PreservedDropped, NewContextBaseline };

void runSoak(benchmark::State& state, TCase c)
{
    const int cycles = (int)state.range(0);
    QuietLog quiet;
    LogHandler* pPrev = LogHandler::getCurHandler();
    LogHandler::setCurHandler(&quiet);
    VoRenderEng* eng = VoRenderEng::getInstance();
    const bool isNewCtx = c == TCase::NewContextKept || c == TCase::NewContextBaseline;
    const bool usesEngine = c != TCase::NewContextBaseline;
    const TMeshData md = rtest::makeQuad(-1, -1, 1, 1);
    VoImg img(TSize(K_size, K_size));
    img.fillColor(VoImg::TPixel(200, 100, 50, 255));

    VoHostEGL* host = voHostCreate(K_size, K_size);
    if (!host || !voHostMakeCurrent(host)) {
        state.SkipWithError("no headless GL context");
        LogHandler::setCurHandler(pPrev);
        return;
    }
    TAppObjs app;
    size_t rssWarm = 0;
    TNames running;
    for (auto _ : state) {
        for (int i = 0; i < cycles; i++) {
            if (i == K_warmCycles)
                rssWarm = residentBytes();
            if (isNewCtx && i > 0) {
                voHostDestroy(host);
                host = voHostCreate(K_size, K_size);
                if (!host || !voHostMakeCurrent(host)) {
                    state.SkipWithError("context lost for good");
                    return;
                }
                if (usesEngine)
                    eng->onSurfaceNew();
            }
            if (!usesEngine)
                continue;
            eng->initEng(VOBENCH_SHADER_DIR);
            buildAndDraw(app, md, img);
            glFinish();
            if (i == cycles - 1)
                running = liveNames();
            if (c == TCase::PreservedDropped)
                app = TAppObjs();
            eng->releaseEng();
        }
    }
    const TNames names = liveNames();
    state.counters["cycles"] = cycles;
    state.counters["running_buffers"] = (double)running.buffers;
    state.counters["running_textures"] = (double)running.textures;
    state.counters["live_buffers"] = (double)names.buffers;
    state.counters["live_textures"] = (double)names.textures;
    state.counters["live_programs"] = (double)names.programs;
    state.counters["tracked_objects"] = (double)TGLGenStamp::liveCount();
    state.counters["rss_growth_KiB"] = ((double)residentBytes() - (double)rssWarm) / 1024.0;
    app = TAppObjs();
    voHostDestroy(host);
    LogHandler::setCurHandler(pPrev);
}

void BM_NewContext_Kept(benchmark::State& s) { runSoak(s, TCase::NewContextKept); }
void BM_Preserved_Kept(benchmark::State& s) { runSoak(s, TCase::PreservedKept); }
void BM_Preserved_Dropped(benchmark::State& s) { runSoak(s, TCase::PreservedDropped); }
void BM_NewContext_Baseline(benchmark::State& s) { runSoak(s, TCase::NewContextBaseline); }

BENCHMARK(BM_NewContext_Kept)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Preserved_Kept)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Preserved_Dropped)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewContext_Baseline)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
