// OBJ loading throughput: the engine's reader against tinyobjloader, on one
// generated file, in one run.
//
//   bench_objload [benchmark options]
//
// Writes objload_big.obj and objload_big.mtl to the build folder (unless
// the OBJ file is already there), then measures, each as
// the median of 15 repetitions after warm-up (repetitions interleaved in
// random order), in MB/s of the OBJ file:
//   - VoEng_load: VoModelLoader::loadFile as VoModel::loadFile runs it, with
//     OBJ and MTL parsing, one sub-mesh per object and its GPU-ready
//     interleaved vertex and index buffers (CMeshAdpStd::packMesh); the
//     upload is left out (no graphics context);
//   - VoEng_loadFile_GL (when a headless GL context can be made):
//     VoModel::loadFile itself, uploads to Mesa's software driver included;
//   - tinyobj_LoadObj: tinyobjloader's classic LoadObj, triangulation on.
// The ratio VoEng_load / tinyobj_LoadObj is printed at the end, from those
// medians and from 15 back-to-back pairs of loads (robust when the speed of
// a shared machine drifts).
#include "Vo3d/VoModelLoader.h"
#include "VoObjWriter.h"

#include <core/VoRenderAdpStd.h>

#ifdef VOBENCH_HAS_EGL
#include "VoHostEGL.h"
#endif

#include <benchmark/benchmark.h>
#include <tiny_obj_loader.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace Vo3d;

namespace {

const std::string K_sDir = VOBENCH_OUT_DIR;
const std::string K_sObj = K_sDir + "objload_big.obj";
const char* const K_sMtlName = "objload_big.mtl";
const int K_objNum = 64;

size_t l_fileSize = 0;

//--------------------------------------------------------------------------
// The test file: K_objNum tori of 4,000 to 20,000 triangles each, "v", "vt"
// and "vn" lines with six decimals, "v/t/n" faces, four materials.
//--------------------------------------------------------------------------
std::string makeObjText()
{
    std::string s;
    s.reserve(96u << 20);
    voasset::CObjWriter w(s);
    w.line("# VoEng OBJ loading benchmark");
    w.mtllib(K_sMtlName);
    unsigned seed = 12345;
    for (int k = 0; k < K_objNum; k++) {
        seed = seed * 1103515245u + 12345u;
        const int trians = 4000 + (int)((seed >> 8) % 16001); // 4,000 .. 20,000
        const int nv = 40 + (int)((seed >> 4) % 61);
        const int nu = trians / (2 * nv);
        w.object("part_" + std::to_string(k));
        w.usemtl("mat_" + std::to_string(k % 4));
        w.torus(1.0f + 0.1f * (float)(k % 7), 0.3f, nu, nv, (float)(k % 8) * 3.0f, (float)(k / 8) * 3.0f, 0.0f);
    }
    return s;
}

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
    const std::string sObj = makeObjText();
    if (!ctl::s2file(K_sObj, sObj) || !ctl::s2file(K_sDir + K_sMtlName, makeMtlText()))
        return false;
    l_fileSize = sObj.size();
    return true;
}

//--------------------------------------------------------------------------
// The engine's reader, with packing in place of the device mesh.
//--------------------------------------------------------------------------
class CPackLoader : public VoModelLoader {
public:
    size_t m_packedBytes = 0;

protected:
    Sp<const VoMesh> createMesh(const TMeshData& mshd) override
    {
        CMeshAdpStd::TPacked packed;
        if (CMeshAdpStd::packMesh(mshd, true, packed))
            m_packedBytes += packed.vertBytes() + packed.idxBytes();
        benchmark::DoNotOptimize(packed.m_pVerts.get());
        return makeSp<VoMesh>();
    }
};

// One load by each reader; the number of models (shapes) made, 0 on failure.
size_t loadOurs()
{
    CPackLoader ldr;
    const bool isOK = ldr.loadFile(K_sObj);
    benchmark::DoNotOptimize(ldr.m_packedBytes);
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

// The ratio measured on back-to-back pairs of loads (tinyobj time / our
// time), whose median does not drift with the speed of a shared machine.
double pairedRatio(int nPairs)
{
    std::vector<double> ratios;
    for (int i = 0; i < nPairs; i++) {
        const auto t0 = std::chrono::steady_clock::now();
        loadOurs();
        const auto t1 = std::chrono::steady_clock::now();
        loadTiny();
        const auto t2 = std::chrono::steady_clock::now();
        ratios.push_back(std::chrono::duration<double>(t2 - t1).count() / std::chrono::duration<double>(t1 - t0).count());
    }
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() / 2];
}

#ifdef VOBENCH_HAS_EGL
void BM_VoEng_loadFile_GL(benchmark::State& state)
{
    VoHostEGL* pHost = voHostCreate(64, 64);
    if (!pHost || !voHostMakeCurrent(pHost) || !VoEng::getInstance()->initEng(VOBENCH_SHADER_DIR)) {
        state.SkipWithError("no GL context");
        voHostDestroy(pHost);
        for (auto _ : state) {
        }
        return;
    }
    for (auto _ : state) {
        VoModel m;
        if (!m.loadFile(K_sObj))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(m.getChildModels().size());
    }
    VoEng::getInstance()->releaseEng();
    voHostDestroy(pHost);
    state.SetBytesProcessed((int64_t)((size_t)state.iterations() * l_fileSize));
}
#endif

// Keeps the medians of every benchmark for the closing ratios.
class CRatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> m_median;    // MB/s (wall clock)
    std::map<std::string, double> m_medianCpu; // CPU time per load, ms

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            auto it = r.counters.find("bytes_per_second");
            if (r.aggregate_name == "median" && it != r.counters.end()) {
                m_median[r.run_name.function_name] = it->second.value / 1e6;
                m_medianCpu[r.run_name.function_name] = r.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

void registerAll()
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
    cfg(benchmark::RegisterBenchmark("VoEng_loadFile_GL", BM_VoEng_loadFile_GL));
#endif
}

// The quiet log: the readers and the texture code log at info level.
class CQuietLog : public ctl::LogHandler {
public:
    void logMsgBase(const std::string&) override {}
};

} // namespace

int main(int argc, char** argv)
{
    static CQuietLog s_log;
    ctl::LogHandler::setCurHandler(&s_log);
    if (!prepareFiles()) {
        std::fprintf(stderr, "bench_objload: cannot write %s\n", K_sObj.c_str());
        return 1;
    }
    std::printf("OBJ file: %s, %.1f MB (%zu bytes), %d objects\n", K_sObj.c_str(), (double)l_fileSize / 1e6,
                l_fileSize, K_objNum);
    // Warm-up: file in the page cache, allocator pools touched.
    loadOurs();
    loadTiny();
    registerAll();
    // Repetitions of the benchmarks interleave in random order, so that a
    // busy machine or a warmed-up allocator favours none of them.
    std::vector<char*> args(argv, argv + argc);
    std::string sInterleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, &sInterleave[0]);
    int nArgs = (int)args.size();
    benchmark::Initialize(&nArgs, args.data());
    CRatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    benchmark::Shutdown();
    const double ours = rep.m_median["VoEng_load"], theirs = rep.m_median["tinyobj_LoadObj"];
    const double oursCpu = rep.m_medianCpu["VoEng_load"], theirsCpu = rep.m_medianCpu["tinyobj_LoadObj"];
    if (ours > 0 && theirs > 0 && oursCpu > 0)
        std::printf("median MB/s (wall clock): VoEng_load %.1f, tinyobj_LoadObj %.1f, ratio %.2f; "
                    "CPU time ratio %.2f\n",
                    ours, theirs, ours / theirs, theirsCpu / oursCpu);
    std::printf("median ratio of 15 back-to-back pairs of loads: %.2f\n", pairedRatio(15));
    return 0;
}
