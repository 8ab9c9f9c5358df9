// OBJ loading throughput: the engine's reader against tinyobjloader, on one
// generated file, in one run.
//
//   bench_objload [--vo_rounds=N] [--vo_cold=1] [--vo_profile=KIND[:N]] [benchmark options]
//
// Writes objload_752k.obj and objload_752k.mtl to the build folder (unless
// the OBJ file is already there): 74 tori, 752,104 "v/t/n" triangles, about
// 80 MB, no textures. Then measures, in MB/s of the OBJ file:
//   - VoEng_load: VoModelLoader::readFile as VoModel::loadFile runs it, with
//     OBJ and MTL parsing, one sub-mesh per object and its GPU-ready
//     interleaved vertex and index buffers (CMeshAdpStd::packMesh); the
//     upload is left out (no graphics context);
//   - VoEng_loadFile_GL (when a headless GL context can be made): what a
//     user waits for: VoModel::loadFile with the engine started, through the
//     upload of every buffer (glFinish) and the release of the model;
//   - VoEng_loadFile_GL_2T: the same with the engine's two-thread reading
//     switched on (VoEng::TCfg::m_isLoadThreaded);
//   - VoEng_full_GL, VoEng_full_GL_2T: the same two in the full mode
//     (VoModel::TObjMode::Full, what vo-render and third-party files use);
//   - tinyobj_LoadObj: tinyobjloader's classic LoadObj, triangulation on.
// First as Google benchmarks (median of 15 repetitions, interleaved in
// random order), then as rounds (--vo_rounds, default 9): every round loads
// with each reader once, back to back, and gives each reader's ratio to
// tinyobj's time of the same round, in wall-clock time, in CPU time of the
// process (both threads) and against the larger CPU time of the two
// threads (what wall time tends to on a machine with a core free). The
// medians over the rounds are printed at the end: robust when the speed of
// a shared machine drifts. (The Google benchmarks' CPU column is the calling
// thread's CPU time.)
//
// --vo_cold=1 hands free memory back to the system (malloc_trim) before
// every load of the rounds, so that each load finds the heap as the first
// load of a program does and pays for touching fresh pages (costly in a
// virtual machine: the driver alone fills about 77 MB of new buffers here).
// Without it, loads find pages freed by the loads before them, as repeated
// loads of one program do.
//
// --vo_profile=KIND[:N] only runs N (default 10) loads of one kind (parse,
// gl, gl2t, full, full2t, tiny), for a profiler.
#include "BenchArgs.h"
#include "BenchObjFile.h"
#include "BenchStats.h"
#include "Vo3d/read/VoModelLoader.h"

#include <core/VoRenderAdpStd.h>

#ifdef VOBENCH_HAS_EGL
#include "VoHostEGL.h"

#include <GLES2/gl2.h>
#endif

#include <benchmark/benchmark.h>
#include <tiny_obj_loader.h>

#include <malloc.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace Vo3d;

namespace {

using vobench::loadAvg;
using vobench::takeArg;
using vobench::median;

const std::string K_sDir = VOBENCH_OUT_DIR;
const std::string K_sObj = K_sDir + "objload_752k.obj";
const char* const K_sMtlName = "objload_752k.mtl";
using vobench::K_objNum;

size_t l_fileSize = 0;

std::string makeMtlText()
{
    std::string s;
    for (int i = 0; i < 4; i++) {
        voasset::TMtlDesc m;
        m.m_sName = "mat_" + std::to_string(i);
        m.m_kd[0] = 0.2f * (float)(i + 1);
        m.m_ns = 10.0f * (float)(i + 1);
        voasset::appendMtl(s, m);
    }
    return s;
}

size_t fileSize(const std::string& sFile)
{
    struct stat st;
    return ::stat(sFile.c_str(), &st) == 0 ? (size_t)st.st_size : 0;
}

// Writes the files unless the OBJ file is already there (delete it to have
// it written again).
bool prepareFiles()
{
    l_fileSize = fileSize(K_sObj);
    if (l_fileSize > 0)
        return true;
    const std::string sObj = vobench::makeObjText(K_sMtlName, 4);
    if (!ctl::s2file(K_sObj, sObj) || !ctl::s2file(K_sDir + K_sMtlName, makeMtlText()))
        return false;
    l_fileSize = sObj.size();
    return true;
}

//--------------------------------------------------------------------------
// One load by each reader; the number of models (shapes) made, 0 on failure.
//--------------------------------------------------------------------------
// The engine's reader, each cut also packed into the GPU-ready buffers the
// device mesh would be made of.
size_t loadOurs()
{
    VoModelLoader ldr;
    size_t packedBytes = 0;
    ldr.m_onCut = [&](const TMeshData&, const TMeshData& cut) {
        CMeshAdpStd::TPacked packed;
        if (CMeshAdpStd::packMesh(cut, true, packed))
            packedBytes += packed.vertBytes() + packed.idxBytes();
        benchmark::DoNotOptimize(packed.m_pVerts.get());
    };
    const bool isOK = ldr.readFile(K_sObj);
    benchmark::DoNotOptimize(packedBytes);
    return isOK ? ldr.getModels().size() : 0;
}

size_t loadTiny()
{
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn, err;
    const bool isOK = tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, K_sObj.c_str(), K_sDir.c_str(), true);
    benchmark::DoNotOptimize(attrib.vertices.data());
    return isOK ? shapes.size() : 0;
}

#ifdef VOBENCH_HAS_EGL
VoHostEGL* l_pHost = nullptr;

// The engine started on a headless context, current on this thread.
bool startEngine()
{
    l_pHost = voHostCreate(64, 64);
    if (!l_pHost || !voHostMakeCurrent(l_pHost) || !VoEng::getInstance()->initEng(VOBENCH_SHADER_DIR)) {
        voHostDestroy(l_pHost);
        l_pHost = nullptr;
        return false;
    }
    return true;
}

void stopEngine()
{
    if (!l_pHost)
        return;
    VoEng::getInstance()->releaseEng();
    voHostDestroy(l_pHost);
    l_pHost = nullptr;
}

// As a user waits for it: load, every buffer on the device, model released.
template <bool IS_THREADED, VoModel::TObjMode MODE = VoModel::TObjMode::Strict> size_t loadOursGL()
{
    VoEng::getInstance()->m_cfg.m_isLoadThreaded = IS_THREADED;
    size_t n = 0;
    {
        VoModel m;
        const bool isOK = m.loadFile(K_sObj, MODE);
        glFinish();
        n = isOK ? m.getChildModels().size() : 0;
    }
    glFinish();
    VoEng::getInstance()->m_cfg.m_isLoadThreaded = false;
    return n;
}
#endif

template <size_t (*LOAD)()> void BM_load(benchmark::State& state)
{
    size_t nModels = 0;
    for (auto _ : state) {
        nModels = LOAD();
        if (nModels == 0)
            state.SkipWithError("load failed");
    }
    state.counters["models"] = (double)nModels;
    state.SetBytesProcessed((int64_t)((size_t)state.iterations() * l_fileSize));
}

//--------------------------------------------------------------------------
// Rounds of back-to-back loads.
//--------------------------------------------------------------------------
struct TKind {
    const char* m_sName;
    size_t (*m_load)();
};

double cpuSec(clockid_t clk)
{
    timespec ts;
    clock_gettime(clk, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec * 1e-9;
}

// nRounds rounds; in each, every kind loads once (the order rotates from
// round to round), the last kind being the reference.
void runRounds(const std::vector<TKind>& kinds, int nRounds, bool isCold)
{
    const std::string sLoadBefore = loadAvg();
    const size_t nK = kinds.size();
    std::vector<std::vector<double>> wall(nK), cpu(nK), cpuMain(nK), rWall(nK), rCpu(nK), rMain(nK);
    for (int r = 0; r < nRounds; r++) {
        std::vector<double> w(nK), c(nK), cm(nK);
        for (size_t j = 0; j < nK; j++) {
            const size_t k = (j + (size_t)r) % nK;
            // Cold: free memory goes back to the system first, so that every
            // load finds the heap as a program's first load does.
            if (isCold)
                malloc_trim(0);
            const double c0 = cpuSec(CLOCK_PROCESS_CPUTIME_ID), cm0 = cpuSec(CLOCK_THREAD_CPUTIME_ID);
            const auto t0 = std::chrono::steady_clock::now();
            if (kinds[k].m_load() == 0)
                std::printf("%s: load failed\n", kinds[k].m_sName);
            w[k] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            c[k] = cpuSec(CLOCK_PROCESS_CPUTIME_ID) - c0;
            cm[k] = cpuSec(CLOCK_THREAD_CPUTIME_ID) - cm0;
        }
        for (size_t k = 0; k < nK; k++) {
            wall[k].push_back(w[k]);
            cpu[k].push_back(c[k]);
            cpuMain[k].push_back(cm[k]);
            rWall[k].push_back(w[nK - 1] / w[k]);
            rCpu[k].push_back(c[nK - 1] / c[k]);
            rMain[k].push_back(c[nK - 1] / std::max(cm[k], c[k] - cm[k]));
        }
    }
    std::printf("\n%d rounds of back-to-back loads%s (load average before: %s, after: %s)\n", nRounds,
                isCold ? ", cold heap" : "", sLoadBefore.c_str(), loadAvg().c_str());
    std::printf("%-22s %9s %9s %9s %10s %10s %13s %13s %13s\n", "reader", "wall ms", "CPU ms", "main ms",
                "MB/s wall", "MB/s CPU", "x tiny wall", "x tiny CPU", "x tiny crit");
    for (size_t k = 0; k < nK; k++) {
        const double mw = median(wall[k]), mc = median(cpu[k]);
        std::printf("%-22s %9.1f %9.1f %9.1f %10.1f %10.1f %13.2f %13.2f %13.2f\n", kinds[k].m_sName, mw * 1e3,
                    mc * 1e3, median(cpuMain[k]) * 1e3, (double)l_fileSize / mw / 1e6, (double)l_fileSize / mc / 1e6,
                    median(rWall[k]), median(rCpu[k]), median(rMain[k]));
    }
    std::printf("(x tiny: medians over the rounds of tinyobj's time / the reader's time in the same round.\n"
                " CPU: of the process, both threads; main: of the calling thread. crit: tinyobj's CPU time / the\n"
                " larger CPU time of the two threads, the wall-clock ratio when each thread has a core of its own)\n");
}

std::vector<TKind> allKinds(bool hasGL)
{
    std::vector<TKind> kinds;
    kinds.push_back({"VoEng_load", loadOurs});
#ifdef VOBENCH_HAS_EGL
    if (hasGL) {
        kinds.push_back({"VoEng_loadFile_GL", loadOursGL<false>});
        kinds.push_back({"VoEng_loadFile_GL_2T", loadOursGL<true>});
        kinds.push_back({"VoEng_full_GL", loadOursGL<false, VoModel::TObjMode::Full>});
        kinds.push_back({"VoEng_full_GL_2T", loadOursGL<true, VoModel::TObjMode::Full>});
    }
#else
    (void)hasGL;
#endif
    kinds.push_back({"tinyobj_LoadObj", loadTiny});
    return kinds;
}

// Keeps the medians of every benchmark for the closing ratios.
class CRatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> m_median; // MB/s (wall clock)

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            auto it = r.counters.find("bytes_per_second");
            if (r.aggregate_name == "median" && it != r.counters.end())
                m_median[r.run_name.function_name] = it->second.value / 1e6;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

void registerAll(bool hasGL)
{
    // Many short repetitions (one or two loads each) in random order: on a
    // shared machine whose speed drifts, every benchmark samples the same
    // slow and fast phases.
    const int reps = 15;
    auto cfg = [&](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(reps)->ReportAggregatesOnly(true)->MinTime(0.2);
    };
    cfg(benchmark::RegisterBenchmark("VoEng_load", BM_load<loadOurs>));
    cfg(benchmark::RegisterBenchmark("tinyobj_LoadObj", BM_load<loadTiny>));
#ifdef VOBENCH_HAS_EGL
    if (hasGL) {
        cfg(benchmark::RegisterBenchmark("VoEng_loadFile_GL", BM_load<loadOursGL<false>>));
        cfg(benchmark::RegisterBenchmark("VoEng_loadFile_GL_2T", BM_load<loadOursGL<true>>));
        cfg(benchmark::RegisterBenchmark("VoEng_full_GL", BM_load<loadOursGL<false, VoModel::TObjMode::Full>>));
        cfg(benchmark::RegisterBenchmark("VoEng_full_GL_2T", BM_load<loadOursGL<true, VoModel::TObjMode::Full>>));
    }
#else
    (void)hasGL;
#endif
}

// The quiet log: the readers and the texture code log at info level.
class CQuietLog : public ctl::LogHandler {
public:
    void logMsgBase(const std::string&) override {}
};

// --vo_profile=KIND[:N]: N loads of one kind only.
int runProfile(const std::string& sArg, bool hasGL)
{
    const size_t colon = sArg.find(':');
    const std::string sKind = sArg.substr(0, colon);
    const int n = colon == std::string::npos ? 10 : std::atoi(sArg.c_str() + colon + 1);
    const std::map<std::string, std::string> names = {{"parse", "VoEng_load"},
                                                      {"gl", "VoEng_loadFile_GL"},
                                                      {"gl2t", "VoEng_loadFile_GL_2T"},
                                                      {"full", "VoEng_full_GL"},
                                                      {"full2t", "VoEng_full_GL_2T"},
                                                      {"tiny", "tinyobj_LoadObj"}};
    auto it = names.find(sKind);
    for (const TKind& k : allKinds(hasGL)) {
        if (it == names.end() || it->second != k.m_sName)
            continue;
        for (int i = 0; i < n; i++)
            k.m_load();
        return 0;
    }
    std::fprintf(stderr, "bench_objload: unknown or unavailable kind '%s'\n", sKind.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    static CQuietLog s_log;
    ctl::LogHandler::setCurHandler(&s_log);
    if (!prepareFiles()) {
        std::fprintf(stderr, "bench_objload: cannot write %s\n", K_sObj.c_str());
        return 1;
    }
    std::vector<char*> args(argv, argv + argc);
    const std::string sProfile = takeArg(args, "vo_profile");
    const bool isCold = takeArg(args, "vo_cold") == "1";
    const int nRounds = vobench::takeCountArg(args, "vo_rounds", 9);
#ifdef VOBENCH_HAS_EGL
    const bool hasGL = startEngine();
#else
    const bool hasGL = false;
#endif
    if (!sProfile.empty())
        return runProfile(sProfile, hasGL);
    std::printf("OBJ file: %s, %.1f MB (%zu bytes), %d objects%s\n", K_sObj.c_str(), (double)l_fileSize / 1e6,
                l_fileSize, K_objNum, hasGL ? "" : "; no GL context: the GL figures are left out");
    // Warm-up: file in the page cache, allocator pools touched.
    for (const TKind& k : allKinds(hasGL))
        k.m_load();
    registerAll(hasGL);
    // Repetitions of the benchmarks interleave in random order, so that a
    // busy machine or a warmed-up allocator favours none of them.
    std::string sInterleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, &sInterleave[0]);
    int nArgs = (int)args.size();
    benchmark::Initialize(&nArgs, args.data());
    CRatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    benchmark::Shutdown();
    const double theirs = rep.m_median["tinyobj_LoadObj"];
    for (const auto& m : rep.m_median)
        if (theirs > 0 && m.second > 0)
            std::printf("median MB/s (wall clock): %-22s %8.1f  x tinyobj %.2f\n", m.first.c_str(), m.second,
                        m.second / theirs);
    runRounds(allKinds(hasGL), nRounds, isCold);
#ifdef VOBENCH_HAS_EGL
    stopEngine();
#endif
    return 0;
}
