// A textured model loaded as the user waits for it, side by side in one run:
//   - loadFile: VoModel::loadFile (full mode) on the GL thread;
//   - read_build_1T / _2T: VoModelFile::read (full mode, 1 and 2 threads)
//     on a worker thread while the GL thread waits, then build() on the GL
//     thread;
//   - peer: what a user would write without the engine: tinyobjloader's
//     LoadObj, then lodepng / stb_image for each texture, then the uploads
//     (one interleaved vertex buffer per shape, one texture per picture);
//   - peer_worker: the same with everything before the uploads on a worker
//     thread while the GL thread waits, as a loading screen would run it
//     (memory a worker thread frees may go back to the system at once,
//     where the GL thread's is kept for the next load: compare the page
//     faults).
// Every kind runs through glFinish and the release of what it made. The
// model: the generated 80 MB OBJ file (74 tori, 752k triangles) whose MTL
// names 8 textures of 2048 x 2048, four PNG and four JPEG (written to the
// build folder on the first run). Rounds (--vo_rounds, default 5) run each
// kind once, in rotating order; the medians of wall time, of the GL
// thread's busy time and its share of the whole, the ratio to the peer and
// the page faults are printed, with the load average before and after.
//
// --vo_cold=1 hands free memory back to the system (malloc_trim) before
// every load of the rounds, so that each load pays for touching fresh pages
// as a program's first load does. Without it, loads find the pages freed by
// the loads before them, except where the allocator gave them back by
// itself (memory of a second thread's arena).
#include "BenchArgs.h"
#include "BenchObjFile.h"
#include "BenchStats.h"

#include "VoHostEGL.h"

#include <Vo3d.h>

#include <GLES2/gl2.h>
#include <lodepng.h>
#include <tiny_obj_loader.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_STATIC
#include <stb/stb_image_write.h>
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#include <stb/stb_image.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace Vo3d;

namespace {

using vobench::loadAvg;
using vobench::median;

const std::string K_sDir = VOBENCH_OUT_DIR;
const std::string K_sObj = K_sDir + "modelfile_752k.obj";
const char* const K_sMtlName = "modelfile_752k.mtl";
const int K_texNum = 8;
const int K_texSide = 2048;

std::string texName(int i) { return "modelfile_tex" + std::to_string(i) + (i % 2 ? ".jpg" : ".png"); }

bool exists(const std::string& sFile)
{
    struct stat st;
    return ::stat(sFile.c_str(), &st) == 0;
}

// A picture with detail everywhere (a flat one would compress to nothing).
std::vector<unsigned char> texPixels(int k)
{
    std::vector<unsigned char> px((size_t)K_texSide * K_texSide * 4);
    unsigned seed = 777u + (unsigned)k;
    for (int y = 0; y < K_texSide; y++) {
        for (int x = 0; x < K_texSide; x++) {
            seed = seed * 1664525u + 1013904223u;
            unsigned char* p = &px[((size_t)y * K_texSide + (size_t)x) * 4];
            const float f = 0.5f + 0.5f * std::sin((float)(x * (k + 1)) * 0.01f + (float)y * 0.013f);
            p[0] = (unsigned char)(f * 200.0f) + (unsigned char)(seed >> 28);
            p[1] = (unsigned char)((x ^ y) & 0xFF);
            p[2] = (unsigned char)((float)y / K_texSide * 255.0f);
            p[3] = 255;
        }
    }
    return px;
}

bool prepareFiles()
{
    if (!exists(K_sObj)) {
        std::string sMtl;
        for (int i = 0; i < K_texNum; i++) {
            voasset::TMtlDesc m;
            m.m_sName = "mat_" + std::to_string(i);
            m.m_sMapKd = texName(i);
            voasset::appendMtl(sMtl, m);
        }
        if (!ctl::s2file(K_sDir + K_sMtlName, sMtl) || !ctl::s2file(K_sObj, vobench::makeObjText(K_sMtlName, K_texNum)))
            return false;
    }
    for (int i = 0; i < K_texNum; i++) {
        const std::string sFile = K_sDir + texName(i);
        if (exists(sFile))
            continue;
        const std::vector<unsigned char> px = texPixels(i);
        const bool isOK = i % 2 ? stbi_write_jpg(sFile.c_str(), K_texSide, K_texSide, 4, px.data(), 90) != 0
                                : lodepng::encode(sFile, px, K_texSide, K_texSide) == 0;
        if (!isOK)
            return false;
    }
    return true;
}

// Page faults of the whole process so far: each picture-sized block a load
// touches for the first time costs its pages' faults, which on some virtual
// machines cost more than filling them and do not overlap across threads.
long pageFaults()
{
    struct rusage ru;
    return ::getrusage(RUSAGE_SELF, &ru) == 0 ? ru.ru_minflt + ru.ru_majflt : 0;
}

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Every child of a loaded model has its texture.
bool isTextured(const VoModel& m)
{
    const SpAry<const VoModel>& kids = m.getChildModels();
    return kids.size() == (size_t)vobench::K_objNum &&
           std::all_of(kids.all().begin(), kids.all().end(),
                       [](const Sp<const VoModel>& p) { return p->getTexture()->isValid(); });
}

// One load: wall time and the GL thread's busy part of it.
struct TTimes {
    double m_wall = 0;
    double m_gl = 0;
    bool m_isOK = false;
};

TTimes loadFileKind()
{
    TTimes t;
    const double t0 = now();
    {
        VoModel m;
        m.loadFile(K_sObj, VoModel::TObjMode::Full);
        glFinish();
        t.m_isOK = isTextured(m);
    }
    glFinish();
    t.m_wall = t.m_gl = now() - t0;
    return t;
}

template <int THREADS> TTimes readBuildKind()
{
    TTimes t;
    const double t0 = now();
    VoModelFile file;
    bool isRead = false;
    std::thread worker([&] {
        VoModelFile::TCfg cfg;
        cfg.m_mode = VoModel::TObjMode::Full;
        cfg.m_threads = THREADS;
        isRead = file.read(K_sObj, cfg);
    });
    worker.join(); // a real app draws frames meanwhile
    const double t1 = now();
    {
        Sp<VoModel> pModel = file.build();
        glFinish();
        t.m_isOK = isRead && isTextured(*pModel);
    }
    glFinish();
    const double t2 = now();
    t.m_wall = t2 - t0;
    t.m_gl = t2 - t1;
    return t;
}

// What the peer pipeline reads: tinyobjloader's tables, the decoded
// pictures and one interleaved vertex array per shape.
struct TPeerRead {
    struct TPic {
        std::vector<unsigned char> px;
        unsigned w = 0, h = 0;
    };
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::vector<TPic> pics;
    std::vector<std::vector<float>> verts;
    bool isOK = false;
};

void decodePeerPic(const std::string& sFile, TPeerRead::TPic& pic)
{
    if (sFile.size() > 4 && sFile.compare(sFile.size() - 4, 4, ".png") == 0) {
        lodepng::decode(pic.px, pic.w, pic.h, sFile);
        return;
    }
    int w = 0, h = 0, n = 0;
    if (unsigned char* p = stbi_load(sFile.c_str(), &w, &h, &n, 4)) {
        pic.px.assign(p, p + (size_t)w * (size_t)h * 4);
        pic.w = (unsigned)w;
        pic.h = (unsigned)h;
        stbi_image_free(p);
    }
}

// Parse, decode, and one vertex per corner (position, texture coordinate,
// normal): no GL call.
void readPeer(TPeerRead& r)
{
    std::string warn, err;
    r.isOK = tinyobj::LoadObj(&r.attrib, &r.shapes, &r.materials, &warn, &err, K_sObj.c_str(), K_sDir.c_str(), true);
    r.pics.resize(r.materials.size());
    for (size_t i = 0; i < r.materials.size(); i++)
        decodePeerPic(K_sDir + r.materials[i].diffuse_texname, r.pics[i]);
    r.verts.resize(r.shapes.size());
    for (size_t s = 0; s < r.shapes.size(); s++) {
        std::vector<float>& v = r.verts[s];
        v.reserve(r.shapes[s].mesh.indices.size() * 8);
        for (const tinyobj::index_t& ix : r.shapes[s].mesh.indices) {
            for (int k = 0; k < 3; k++)
                v.push_back(r.attrib.vertices[3 * (size_t)ix.vertex_index + (size_t)k]);
            for (int k = 0; k < 2; k++)
                v.push_back(ix.texcoord_index >= 0 ? r.attrib.texcoords[2 * (size_t)ix.texcoord_index + (size_t)k]
                                                   : 0.0f);
            for (int k = 0; k < 3; k++)
                v.push_back(ix.normal_index >= 0 ? r.attrib.normals[3 * (size_t)ix.normal_index + (size_t)k] : 0.0f);
        }
    }
}

// The uploads and their release, on the GL thread.
void uploadPeer(const TPeerRead& r)
{
    std::vector<GLuint> bufs(r.shapes.size()), texs(r.pics.size());
    glGenBuffers((GLsizei)bufs.size(), bufs.data());
    for (size_t s = 0; s < r.shapes.size(); s++) {
        glBindBuffer(GL_ARRAY_BUFFER, bufs[s]);
        glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(r.verts[s].size() * sizeof(float)), r.verts[s].data(),
                     GL_STATIC_DRAW);
    }
    glGenTextures((GLsizei)texs.size(), texs.data());
    for (size_t i = 0; i < r.pics.size(); i++) {
        glBindTexture(GL_TEXTURE_2D, texs[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, (GLsizei)r.pics[i].w, (GLsizei)r.pics[i].h, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, r.pics[i].px.data());
    }
    glFinish();
    glDeleteBuffers((GLsizei)bufs.size(), bufs.data());
    glDeleteTextures((GLsizei)texs.size(), texs.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glFinish();
}

// The peer pipeline: read (on the GL thread, or on a worker while the GL
// thread waits, as a loading screen would), then the uploads on the GL
// thread.
template <bool IS_WORKER> TTimes peerKind()
{
    TTimes t;
    const double t0 = now();
    std::unique_ptr<TPeerRead> pRead(new TPeerRead);
    if (IS_WORKER)
        std::thread([&] { readPeer(*pRead); }).join();
    else
        readPeer(*pRead);
    const double t1 = now();
    uploadPeer(*pRead);
    const TPeerRead& r = *pRead;
    t.m_isOK = r.isOK && r.shapes.size() == (size_t)vobench::K_objNum && r.pics.size() == (size_t)K_texNum &&
               std::all_of(r.pics.begin(), r.pics.end(), [](const TPeerRead::TPic& p) { return p.w == (unsigned)K_texSide; });
    pRead.reset();
    const double t2 = now();
    t.m_wall = t2 - t0;
    t.m_gl = t2 - t1;
    return t;
}

struct TKind {
    const char* m_sName;
    TTimes (*m_run)();
};

class CQuietLog : public ctl::LogHandler {
public:
    void logMsgBase(const std::string&) override {}
};

} // namespace

int main(int argc, char** argv)
{
    static CQuietLog s_log;
    ctl::LogHandler::setCurHandler(&s_log);
    std::vector<char*> args(argv, argv + argc);
    const int nRounds = vobench::takeCountArg(args, "vo_rounds", 5);
    const std::string sOnly = vobench::takeArg(args, "vo_kind"); // that kind alone (for profiling)
    const bool isCold = vobench::takeArg(args, "vo_cold") == "1";
    if (!prepareFiles()) {
        std::fprintf(stderr, "bench_modelfile: cannot write the model files in %s\n", K_sDir.c_str());
        return 1;
    }
    VoHostEGL* pHost = voHostCreate(64, 64);
    if (!pHost || !voHostMakeCurrent(pHost) || !VoEng::getInstance()->initEng(VOBENCH_SHADER_DIR)) {
        std::fprintf(stderr, "bench_modelfile: no GL context: %s\n", voHostLastError());
        return 1;
    }
    const TKind kinds[] = {{"loadFile", loadFileKind},
                           {"read_build_1T", readBuildKind<1>},
                           {"read_build_2T", readBuildKind<2>},
                           {"peer_worker", peerKind<true>},
                           {"peer", peerKind<false>}};
    const size_t nK = sizeof(kinds) / sizeof(kinds[0]);
    if (!sOnly.empty()) {
        bool isKnown = false;
        for (const TKind& k : kinds) {
            if (sOnly != k.m_sName)
                continue;
            isKnown = true;
            for (int r = 0; r < nRounds; r++) {
                const TTimes t = k.m_run();
                std::printf("%s: %.1f ms wall, %.1f ms GL thread%s\n", k.m_sName, t.m_wall * 1e3, t.m_gl * 1e3,
                            t.m_isOK ? "" : " (load failed)");
            }
        }
        if (!isKnown)
            std::fprintf(stderr, "bench_modelfile: unknown kind '%s'\n", sOnly.c_str());
        VoEng::getInstance()->releaseEng();
        voHostDestroy(pHost);
        return isKnown ? 0 : 1;
    }
    for (const TKind& k : kinds) // warm-up: files in the page cache
        k.m_run();
    const std::string sLoadBefore = loadAvg();
    std::vector<std::vector<double>> wall(nK), gl(nK), ratio(nK), ratioW(nK), faults(nK);
    for (int r = 0; r < nRounds; r++) {
        std::vector<TTimes> t(nK);
        for (size_t j = 0; j < nK; j++) {
            const size_t k = (j + (size_t)r) % nK;
            if (isCold)
                malloc_trim(0);
            const long nF0 = pageFaults();
            t[k] = kinds[k].m_run();
            faults[k].push_back((double)(pageFaults() - nF0));
            if (!t[k].m_isOK)
                std::printf("%s: load failed\n", kinds[k].m_sName);
        }
        for (size_t k = 0; k < nK; k++) {
            wall[k].push_back(t[k].m_wall);
            gl[k].push_back(t[k].m_gl);
            ratio[k].push_back(t[nK - 1].m_wall / t[k].m_wall);
            ratioW[k].push_back(t[nK - 2].m_wall / t[k].m_wall);
        }
    }
    std::printf("textured model: %s (%d textures of %dx%d, PNG and JPEG), %d rounds%s (load average before: %s, "
                "after: %s)\n",
                K_sObj.c_str(), K_texNum, K_texSide, K_texSide, nRounds, isCold ? ", cold" : "", sLoadBefore.c_str(),
                loadAvg().c_str());
    std::printf("%-15s %10s %14s %10s %10s %14s %12s\n", "kind", "wall ms", "GL thread ms", "GL share", "x peer",
                "x peer_worker", "page faults");
    for (size_t k = 0; k < nK; k++) {
        const double w = median(wall[k]), g = median(gl[k]);
        std::printf("%-15s %10.1f %14.1f %9.0f%% %10.2f %14.2f %12.0f\n", kinds[k].m_sName, w * 1e3, g * 1e3,
                    100.0 * g / w, median(ratio[k]), median(ratioW[k]), median(faults[k]));
    }
    std::printf("(medians over the rounds; x peer: the peer's wall time / the kind's, same round, and so for\n"
                " peer_worker. GL thread: the part that must run on the GL thread (build and uploads); read runs\n"
                " on a worker meanwhile.)\n");
    VoEng::getInstance()->releaseEng();
    voHostDestroy(pHost);
    return 0;
}
