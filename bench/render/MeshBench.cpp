// Cost of turning mesh data into GPU-ready buffers (packMesh, no GL call)
// and of building a device mesh (packing + upload) on the headless host.
#include <core/VoRenderAdpStd.h>
#include <core/VoRenderEng.h>

#include <benchmark/benchmark.h>

#include <map>

#ifdef VOBENCH_HAS_EGL
#include "VoHostEGL.h"

#include <GLES2/gl2.h>
#endif

namespace {

using namespace Vo3d;

// A grid of n x n cells with positions, texture coordinates and normals:
// 2 n^2 triangles whose corners index shared arrays, as an OBJ file gives them.
const TMeshData& grid(int n)
{
    static std::map<int, TMeshData> s_cache;
    auto it = s_cache.find(n);
    if (it != s_cache.end())
        return it->second;
    TMeshData& m = s_cache[n];
    for (int j = 0; j <= n; j++)
        for (int i = 0; i <= n; i++) {
            m.addVert(TVec3((float)i, (float)j, 0.0f));
            m.addTexCo(TVec2((float)i / (float)n, (float)j / (float)n));
            m.addNorm(TVec3(0, 0, 1));
        }
    using V = TMeshData::TFaceIdx::TVertIdx;
    auto at = [n](int i, int j) { return (size_t)(j * (n + 1) + i); };
    m.m_faces.getAry().reserve((size_t)2 * (size_t)n * (size_t)n);
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++) {
            TMeshData::TFaceIdx a, b;
            a.m_verts[0] = V(at(i, j), at(i, j), at(i, j));
            a.m_verts[1] = V(at(i + 1, j), at(i + 1, j), at(i + 1, j));
            a.m_verts[2] = V(at(i + 1, j + 1), at(i + 1, j + 1), at(i + 1, j + 1));
            b.m_verts[0] = a.m_verts[0];
            b.m_verts[1] = a.m_verts[2];
            b.m_verts[2] = V(at(i, j + 1), at(i, j + 1), at(i, j + 1));
            m.addTrian(a);
            m.addTrian(b);
        }
    return m;
}

void report(benchmark::State& st, const TMeshData& m, size_t bytes)
{
    st.SetItemsProcessed((int64_t)((size_t)st.iterations() * m.m_faces.size()));
    st.SetBytesProcessed((int64_t)((size_t)st.iterations() * bytes));
    st.counters["triangles"] = (double)m.m_faces.size();
}

// Packing only: range(0) = grid size, range(1) = 32-bit indices allowed.
void BM_packMesh(benchmark::State& st)
{
    const TMeshData& m = grid((int)st.range(0));
    size_t bytes = 0;
    for (auto _ : st) {
        CMeshAdpStd::TPacked p;
        if (!CMeshAdpStd::packMesh(m, st.range(1) != 0, p))
            st.SkipWithError("out of memory");
        bytes = p.vertBytes() + p.idxBytes();
        benchmark::DoNotOptimize(p.m_pVerts.get());
    }
    report(st, m, bytes);
}
BENCHMARK(BM_packMesh)->Args({100, 1})->Args({708, 1})->Args({708, 0})->Unit(benchmark::kMillisecond);

#ifdef VOBENCH_HAS_EGL
// Packing and upload through the standard adapter, glFinish included.
void BM_createMeshAdp(benchmark::State& st)
{
    VoHostEGL* host = voHostCreate(64, 64);
    if (!host || !voHostMakeCurrent(host) || !VoRenderEng::getInstance()->initEng(VOBENCH_SHADER_DIR)) {
        st.SkipWithError("no headless GL context or shaders");
        voHostDestroy(host);
        return;
    }
    const TMeshData& m = grid((int)st.range(0));
    Sp<CRenderAdp> adp = VoRenderEng::getInstance()->getCurRenderAdp();
    for (auto _ : st) {
        Sp<CRenderAdp::CMeshAdp> mesh = adp->createMeshAdp(m);
        glFinish();
        benchmark::DoNotOptimize(mesh.get());
    }
    report(st, m, m.m_faces.size() * 3 * sizeof(CMeshAdpStd::TVertTN));
    adp.reset();
    VoRenderEng::getInstance()->releaseEng();
    voHostDestroy(host);
}
BENCHMARK(BM_createMeshAdp)->Arg(100)->Arg(708)->Unit(benchmark::kMillisecond);
#endif

} // namespace

BENCHMARK_MAIN();
