// glTF files loaded as the user waits for them, side by side in one run:
//   - ours_1T / ours_2T: VoGltf::read (TCfg::m_threads 1 or 2) then build()
//     (every mesh and picture on the device, glFinish), then the release:
//     the VoGltf and its objects dropped, glFinish;
//   - peer: tinygltf's loader then a user's straightforward upload code
//     (PeerGltf.h), then glDelete* and glFinish.
// All on the GL thread, one after the other. The files (BenchGltfFiles.h,
// written to the build folder on the first run): a 560k-triangle GLB with
// four 2048 x 2048 pictures (ours_2T runs on this one only: a second thread
// only decodes pictures), a .gltf with its buffer in a 7 MB data URI, a
// .gltf of 10,100 nodes.
//
//   bench_gltfload [--vo_rounds=N] [--vo_cold=1] [--vo_only=KIND:FILE[:N]]
//
// Per file, a warm-up load of each kind (files in the page cache; what each
// kind made is printed, to compare) then rounds (--vo_rounds, default 7)
// of one load of each kind in rotating order. Printed per file and kind:
// medians of wall time with min and max, of its load (read / tinygltf),
// make (build / upload) and release parts, and the median over the rounds
// of the peer's wall time / the kind's in the same round (min, max), with
// the load average before and after.
//
// --vo_cold=1 hands free memory back to the system (malloc_trim) before
// every load of the rounds, so that each load pays for touching fresh pages
// as a program's first load does. Without it, loads find the pages freed by
// the loads before them, except where the allocator gave them back by
// itself (memory of a second thread's arena).
//
// --vo_only=KIND:FILE[:N] (KIND ours1, ours2 or peer; FILE a, b or c) only
// runs N (default 10) loads of that kind, for a profiler.
#include "BenchArgs.h"
#include "BenchGltfFiles.h"
#include "BenchStats.h"
#include "PeerGltf.h"

#include "VoHostEGL.h"

#include <Vo3d.h>

#include <GLES2/gl2.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Vo3d;

namespace {

using vobench::loadAvg;
using vobench::median;

const std::string K_sDir = VOBENCH_OUT_DIR;

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Log lines are kept out of the figures; the last one is shown on failure.
class CQuietLog : public ctl::LogHandler {
public:
    static std::string s_sLastLine;
    void logMsgBase(const std::string& s) override { s_sLastLine = s; }
};
std::string CQuietLog::s_sLastLine;

// What one load put on the device: nodes under the scene's roots, distinct
// primitives (device meshes) and distinct pictures (the engine's shared
// white texture not counted).
struct TMade {
    size_t m_nodes = 0, m_prims = 0, m_textures = 0, m_triangles = 0;
};

struct TTimes {
    double m_load = 0, m_make = 0, m_release = 0;
    bool m_isOK = false;
    double wall() const { return m_load + m_make + m_release; }
};

void countOurs(const VoObject& o, std::set<const void*>& prims, std::set<const void*>& texs, TMade& made)
{
    for (const Sp<VoObject>& p : o.getChildObjs().all()) {
        made.m_nodes++;
        if (const Sp<const VoModel> pModel = p->getModel()) {
            for (const Sp<const VoModel>& pPrim : pModel->getChildModels().all()) {
                prims.insert(pPrim.get());
                const Sp<const VoTexture> pTex = pPrim->getTexture();
                if (pTex && pTex->isValid() && pTex->m_pRenderAdp != VoEng::getInstance()->getDfltTexAdp())
                    texs.insert(pTex->m_pRenderAdp.get());
            }
        }
        countOurs(*p, prims, texs, made);
    }
}

TTimes runOurs(const std::string& sFile, int threads, TMade* pMade)
{
    TTimes t;
    const double t0 = now();
    std::unique_ptr<VoGltf> pGltf(new VoGltf());
    VoGltf::TCfg cfg;
    cfg.m_threads = threads;
    const bool isRead = pGltf->read(sFile, cfg);
    const double t1 = now();
    const bool isBuilt = isRead && pGltf->build();
    glFinish();
    const double t2 = now();
    t.m_isOK = isBuilt && pGltf->getRoot();
    if (pMade && t.m_isOK) { // warm-up only: its times are not kept
        std::set<const void*> prims, texs;
        countOurs(*pGltf->getRoot(), prims, texs, *pMade);
        pMade->m_prims = prims.size();
        pMade->m_textures = texs.size();
    }
    const double t3 = now();
    pGltf.reset();
    glFinish();
    t.m_load = t1 - t0;
    t.m_make = t2 - t1;
    t.m_release = now() - t3;
    return t;
}

TTimes runPeer(const std::string& sFile, TMade* pMade)
{
    TTimes t;
    const double t0 = now();
    vobench::CPeerGltf peer;
    const bool isLoaded = peer.load(sFile);
    if (!isLoaded)
        std::printf("peer: %s\n", peer.error().c_str());
    const double t1 = now();
    t.m_isOK = isLoaded && peer.upload() && peer.counts().m_prims > 0;
    glFinish();
    const double t2 = now();
    if (pMade) {
        pMade->m_nodes = peer.counts().m_nodes;
        pMade->m_prims = peer.counts().m_prims;
        pMade->m_textures = peer.counts().m_textures;
        pMade->m_triangles = peer.counts().m_triangles;
    }
    peer.release();
    glFinish();
    t.m_load = t1 - t0;
    t.m_make = t2 - t1;
    t.m_release = now() - t2;
    // The peer's GL calls bypassed the engine's state tracker.
    VoEng::getInstance()->invalidateGLState();
    return t;
}

enum class EKind { Ours1, Ours2, Peer };

struct TKind {
    const char* m_sName;
    const char* m_sOnly; // its name in --vo_only
    EKind m_kind;
};

TTimes runKind(EKind k, const std::string& sFile, TMade* pMade = nullptr)
{
    switch (k) {
    case EKind::Ours1: return runOurs(sFile, 1, pMade);
    case EKind::Ours2: return runOurs(sFile, 2, pMade);
    case EKind::Peer: break;
    }
    return runPeer(sFile, pMade);
}

size_t fileBytes(const std::string& sFile)
{
    struct stat st;
    return ::stat(sFile.c_str(), &st) == 0 ? (size_t)st.st_size : 0;
}

// The rounds of one file; the peer is the last kind.
void benchFile(const std::string& sName, const std::string& sWhat, const std::vector<TKind>& kinds, int nRounds,
               bool isCold)
{
    const std::string sFile = K_sDir + sName;
    std::printf("\n%s (%.1f MB): %s\n", sName.c_str(), (double)fileBytes(sFile) / 1e6, sWhat.c_str());
    for (const TKind& k : kinds) { // warm-up
        TMade made;
        const TTimes t = runKind(k.m_kind, sFile, &made);
        std::printf("  %-8s made %6zu nodes, %3zu primitives, %zu pictures", k.m_sName, made.m_nodes, made.m_prims,
                    made.m_textures);
        if (k.m_kind == EKind::Peer)
            std::printf(", %zu triangles", made.m_triangles);
        std::printf("\n");
        if (!t.m_isOK)
            std::printf("  %s: load failed: %s\n", k.m_sName, CQuietLog::s_sLastLine.c_str());
    }
    const std::string sLoadBefore = loadAvg();
    const size_t nK = kinds.size();
    std::vector<std::vector<double>> wall(nK), load(nK), make(nK), rel(nK), ratio(nK);
    for (int r = 0; r < nRounds; r++) {
        std::vector<TTimes> t(nK);
        for (size_t j = 0; j < nK; j++) {
            const size_t k = (j + (size_t)r) % nK;
            if (isCold)
                malloc_trim(0);
            t[k] = runKind(kinds[k].m_kind, sFile);
            if (!t[k].m_isOK)
                std::printf("  %s: load failed\n", kinds[k].m_sName);
        }
        for (size_t k = 0; k < nK; k++) {
            wall[k].push_back(t[k].wall());
            load[k].push_back(t[k].m_load);
            make[k].push_back(t[k].m_make);
            rel[k].push_back(t[k].m_release);
            ratio[k].push_back(t[nK - 1].wall() / t[k].wall());
        }
    }
    std::printf("  %d rounds%s, load average before: %s, after: %s\n", nRounds, isCold ? ", cold heap" : "",
                sLoadBefore.c_str(), loadAvg().c_str());
    std::printf("  %-8s %9s %19s %9s %9s %7s %7s %15s\n", "kind", "wall ms", "(min .. max)", "load ms", "make ms",
                "rel ms", "x peer", "(min .. max)");
    for (size_t k = 0; k < nK; k++) {
        const auto w = std::minmax_element(wall[k].begin(), wall[k].end());
        const auto x = std::minmax_element(ratio[k].begin(), ratio[k].end());
        std::printf("  %-8s %9.1f (%7.1f .. %7.1f) %9.1f %9.1f %7.2f %7.2f (%5.2f .. %5.2f)\n", kinds[k].m_sName,
                    median(wall[k]) * 1e3, *w.first * 1e3, *w.second * 1e3, median(load[k]) * 1e3,
                    median(make[k]) * 1e3, median(rel[k]) * 1e3, median(ratio[k]), *x.first, *x.second);
    }
}

const TKind K_ours1 = {"ours_1T", "ours1", EKind::Ours1}, K_ours2 = {"ours_2T", "ours2", EKind::Ours2},
            K_peer = {"peer", "peer", EKind::Peer};

// --vo_only=KIND:FILE[:N]
int runOnly(const std::string& sArg)
{
    const size_t colon = sArg.find(':');
    const std::string sKind = sArg.substr(0, colon);
    const char cFile = colon + 1 < sArg.size() ? sArg[colon + 1] : '?';
    const int n = colon + 3 < sArg.size() && sArg[colon + 2] == ':' ? std::atoi(sArg.c_str() + colon + 3) : 10;
    const char* sName = cFile == 'a'   ? vobench::K_gltfFileBig
                        : cFile == 'b' ? vobench::K_gltfFileDataUri
                        : cFile == 'c' ? vobench::K_gltfFileNodes
                                       : nullptr;
    const TKind* pKind = nullptr;
    for (const TKind* p : {&K_ours1, &K_ours2, &K_peer})
        if (sKind == p->m_sOnly)
            pKind = p;
    if (colon == std::string::npos || !sName || !pKind) {
        std::fprintf(stderr, "bench_gltfload: --vo_only=KIND:FILE[:N], KIND ours1, ours2 or peer, FILE a, b or c\n");
        return 1;
    }
    for (int i = 0; i < n; i++) {
        if (!runKind(pKind->m_kind, K_sDir + sName).m_isOK) {
            std::fprintf(stderr, "bench_gltfload: load failed: %s\n", CQuietLog::s_sLastLine.c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    static CQuietLog s_log;
    ctl::LogHandler::setCurHandler(&s_log);
    std::vector<char*> args(argv, argv + argc);
    const int nRounds = vobench::takeCountArg(args, "vo_rounds", 7);
    const bool isCold = vobench::takeArg(args, "vo_cold") == "1";
    const std::string sOnly = vobench::takeArg(args, "vo_only");
    if (!vobench::gltfPrepareFiles(K_sDir)) {
        std::fprintf(stderr, "bench_gltfload: cannot write the glTF files in %s\n", K_sDir.c_str());
        return 1;
    }
    VoHostEGL* pHost = voHostCreate(64, 64);
    if (!pHost || !voHostMakeCurrent(pHost) || !VoEng::getInstance()->initEng(VOBENCH_SHADER_DIR)) {
        std::fprintf(stderr, "bench_gltfload: no GL context: %s\n", voHostLastError());
        return 1;
    }
    int rc = 0;
    if (!sOnly.empty()) {
        rc = runOnly(sOnly);
    } else {
        std::printf("glTF loading, ours (VoGltf read + build) against tinygltf + GL uploads; load average: %s\n",
                    loadAvg().c_str());
        benchFile(vobench::K_gltfFileBig, "560,096 triangles, 6 meshes, 4 pictures 2048 x 2048 (2 PNG, 2 JPEG)",
                  {K_ours1, K_ours2, K_peer}, nRounds, isCold);
        benchFile(vobench::K_gltfFileDataUri, "240,000 triangles, base64 data URI, one 256 x 256 PNG",
                  {K_ours1, K_peer}, nRounds, isCold);
        benchFile(vobench::K_gltfFileNodes, "10,100 nodes sharing 3 small meshes, .bin file", {K_ours1, K_peer},
                  nRounds, isCold);
        std::printf("\n(medians over the rounds. load: VoGltf::read / tinygltf's loader; make: build() / the peer's\n"
                    " walk, conversion and uploads, through glFinish; rel: the release through glFinish. x peer: the\n"
                    " peer's wall time / the kind's in the same round.)\n");
    }
    VoEng::getInstance()->releaseEng();
    voHostDestroy(pHost);
    return rc;
}
