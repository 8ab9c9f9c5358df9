// Side by side: the engine's frame against a hand-written minimal OpenGL ES
// 2.0 loop that draws the same picture with the same shaders (res/VoShader/),
// the same projection, lights, fog, materials and geometry.
//
// Two grids of 30 x 30 cubes: one model shared by every object, and 900
// distinct models (own buffers, own material colour). The two loops run in
// interleaved rounds (--vo_rounds, default 9, of --vo_frames frames each,
// default 300; the loop going first alternates): a round draws its frames
// in one context, engine frames (window cycle: frame start, clear, scene
// update and draw) in context A, minimal frames in context B, and takes per
// frame the calling thread's CPU time (CLOCK_THREAD_CPUTIME_ID, without
// glFinish) and the wall time including glFinish. Reported per grid: the
// medians over the rounds of both loops' mean CPU time per frame, the
// median of the per-round ratios with their spread (lowest .. highest), the
// engine's own cost per object (engine minus minimal loop, same round,
// divided by the 900 objects), the wall times, GL calls per frame (recorded
// once), and the read-back comparison of the two pictures (pixels differing
// by more than 1 in a channel, and the largest difference). The load
// average is printed before and after.
//
//   EGL_PLATFORM=surfaceless build/<dir>/bench/frame/bench_frame_vs_gl [--vo_rounds=N] [--vo_frames=N]
//
// The software driver rasterises on threads of its own (LP_NUM_THREADS, one
// per core by default) that share the cores with the calling thread; the
// setting in force is printed with each grid.
//
// The GL call recorder is linked in (to count calls); while it does not
// record it only forwards, at the same cost for both streams.
#include "BenchArgs.h"
#include "BenchStats.h"
#include "GLRecorder.h"
#include "SceneHarness.h"

#include <VoHostEGL.h>
#include <core/VoRenderAdpStd.h>
#include <core/VoRenderEng.h>

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>

using namespace Vo3d;

namespace {

constexpr int W = 800;
constexpr int H = 480;
constexpr int K_n = 30;

std::string resDir()
{
    const char* p = std::getenv("VOENG_RES_DIR");
    return p ? p : VOENG_RES_DIR_DEFAULT;
}

double threadCpuUs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double)ts.tv_sec * 1e6 + (double)ts.tv_nsec / 1e3;
}

double wallUs()
{
    using namespace std::chrono;
    return (double)duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count() / 1e3;
}

using vobench::loadAvg;
using vobench::median;

int l_nRounds = 9;
int l_nFrames = 300;

// One round of one loop: mean CPU and wall time per frame, in microseconds.
struct TRound {
    double m_cpu = 0, m_wall = 0;
};

TRound runRound(VoHostEGL* host, const std::function<void()>& frame)
{
    voHostMakeCurrent(host);
    double cpu = 0, wall = 0;
    for (int i = 0; i < l_nFrames; i++) {
        const double w0 = wallUs(), c0 = threadCpuUs();
        frame();
        cpu += threadCpuUs() - c0;
        glFinish();
        wall += wallUs() - w0;
    }
    return TRound{cpu / l_nFrames, wall / l_nFrames};
}

// The grid: K_n x K_n turned cubes, one shared model or one model each.
Sp<VoScene> buildGrid(bool isShared, std::vector<Sp<VoObject>>& objs)
{
    auto scn = makeSp<VoScene>();
    const Sp<const VoModel> shared =
        isShared ? VoModel::createCube(TVec3(0.2f), TVec3(0.0f), TColor(0.3f, 0.6f, 0.9f, 1.0f)) : nullptr;
    const TQuat turn = glm::angleAxis(0.5f, glm::normalize(TVec3(1.0f, 1.0f, 0.0f)));
    for (int y = 0; y < K_n; y++)
        for (int x = 0; x < K_n; x++) {
            Sp<const VoModel> model = shared;
            if (!model)
                model = VoModel::createCube(TVec3(0.2f), TVec3(0.0f),
                                            TColor(0.2f + 0.7f * (float)x / K_n, 0.6f, 0.9f - 0.7f * (float)y / K_n, 1.0f));
            auto obj = makeSp<VoObject>(model);
            obj->setPos(TVec3(-2.0f + 4.0f * (float)x / K_n, -1.2f + 2.4f * (float)y / K_n, -5.0f));
            obj->setQuat(turn);
            scn->addObj(obj);
            objs.push_back(obj);
        }
    return scn;
}

string readText(const string& sFile)
{
    std::ifstream f(sFile, std::ios::binary);
    return string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

GLuint compile(GLenum type, const string& src)
{
    const GLuint sh = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(sh, 1, &p, nullptr);
    glCompileShader(sh);
    return sh;
}

// The hand-written stream: state set once, then per frame one clear and, per
// object, (buffers and material when they change,) model-view matrix,
// normal matrix and the draw.
class MinimalGL {
public:
    bool init(VoScene& scn, const std::vector<Sp<VoObject>>& objs, bool isShared);
    void frame();
    void release();

private:
    struct TItem {
        TMat4 m_model;
        GLuint m_vbo = 0, m_ibo = 0;
        GLsizei m_idxNum = 0;
        TColor m_amb, m_dfs, m_spc;
    };
    GLint loc(const char* s) const { return glGetUniformLocation(m_prog, s); }
    void upload(const TMeshData& md, TItem& it);
    void bindMesh(const TItem& it) const;
    void setLights(VoScene& scn);

    GLuint m_prog = 0, m_vs = 0, m_fs = 0, m_tex = 0;
    GLint m_aVert = -1, m_aTex = -1, m_aNorm = -1;
    GLint m_uMV = -1, m_uN = -1, m_uAmb = -1, m_uDfs = -1, m_uSpc = -1;
    bool m_isShared = true;
    TMat4 m_view = TMat4(1.0f);
    std::vector<TItem> m_items;
    std::vector<GLuint> m_bufs;
};

bool MinimalGL::init(VoScene& scn, const std::vector<Sp<VoObject>>& objs, bool isShared)
{
    m_isShared = isShared;
    const string sDir = resDir() + "VoShader/";
    m_vs = compile(GL_VERTEX_SHADER, readText(sDir + K_sFileVert));
    m_fs = compile(GL_FRAGMENT_SHADER, readText(sDir + K_sFileFrag));
    m_prog = glCreateProgram();
    glAttachShader(m_prog, m_vs);
    glAttachShader(m_prog, m_fs);
    glLinkProgram(m_prog);
    GLint isLinked = 0;
    glGetProgramiv(m_prog, GL_LINK_STATUS, &isLinked);
    if (!isLinked)
        return false;
    glUseProgram(m_prog);
    m_aVert = glGetAttribLocation(m_prog, "a_vert");
    m_aTex = glGetAttribLocation(m_prog, "a_texCo");
    m_aNorm = glGetAttribLocation(m_prog, "a_normal");
    m_uMV = loc("u_matModelView");
    m_uN = loc("u_matNormal");
    m_uAmb = loc("u_material.amb");
    m_uDfs = loc("u_material.dfs");
    m_uSpc = loc("u_material.spc");

    // Fixed state: as the engine sets it at start-up and per scene.
    glViewport(0, 0, W, H);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    VoCamera& cam = *scn.getCamera();
    m_view = cam.getViewMat();
    glUniformMatrix4fv(loc("u_matProj"), 1, GL_FALSE, glm::value_ptr(cam.getProjMat()));
    const TFogPara fog = scn.m_cfg.m_fogPara;
    glUniform1f(loc("u_fogPara.start"), fog.m_start);
    glUniform1f(loc("u_fogPara.k_linear"), fog.m_K_linear);
    glUniform1f(loc("u_fogPara.k_exp"), fog.m_K_exp);
    glUniform4fv(loc("u_fogPara.color"), 1, glm::value_ptr(fog.m_color));
    setLights(scn);

    // The engine's default texture: 64 x 64 opaque white, linear, repeat.
    std::vector<uint8_t> white(64 * 64 * 4, 255);
    glGenTextures(1, &m_tex);
    glBindTexture(GL_TEXTURE_2D, m_tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    VoMeshData cube;
    cube.createCube(TVec3(0.2f), TVec3(0.0f));
    for (const Sp<VoObject>& obj : objs) {
        TItem it;
        it.m_model = obj->calcMat();
        const Sp<const VoMaterial> mat = obj->getModel()->getMaterial();
        it.m_amb = mat->m_amb;
        it.m_dfs = mat->m_dfs;
        it.m_spc = mat->m_spc;
        if (!isShared || m_items.empty())
            upload(cube, it);
        else
            it = TItem{it.m_model, m_items[0].m_vbo, m_items[0].m_ibo, m_items[0].m_idxNum, it.m_amb, it.m_dfs, it.m_spc};
        m_items.push_back(it);
    }
    const TMaterial& mat0 = *objs[0]->getModel()->getMaterial();
    glUniform4fv(loc("u_material.ems"), 1, glm::value_ptr(mat0.m_ems));
    glUniform1f(loc("u_material.shns"), mat0.m_shns + 1.0f);
    glUniform1f(loc("u_material.alpha"), mat0.m_topAlpha);
    for (GLint a : {m_aVert, m_aTex, m_aNorm})
        glEnableVertexAttribArray((GLuint)a);
    if (isShared) {
        bindMesh(m_items[0]);
        glUniform4fv(m_uAmb, 1, glm::value_ptr(m_items[0].m_amb));
        glUniform4fv(m_uDfs, 1, glm::value_ptr(m_items[0].m_dfs));
        glUniform4fv(m_uSpc, 1, glm::value_ptr(m_items[0].m_spc));
    }
    return glGetError() == GL_NO_ERROR;
}

// Lights in eye space, as the scene sends them.
void MinimalGL::setLights(VoScene& scn)
{
    const int num = (int)scn.getLights().size();
    for (const Sp<VoLight>& l : scn.getLights().all()) {
        const string p = "u_lightAry[" + v2s(l->getLightId()) + "].";
        const TLight& t = l->getPara();
        const TVec3 ecPos = TVec3(m_view * TVec4(l->getPos(), 1.0f));
        const TVec3 ecDir = TVec3(m_view * TVec4(l->getDir(), 0.0f));
        glUniform3fv(loc((p + "dir").c_str()), 1, glm::value_ptr(ecDir));
        glUniform3fv(loc((p + "pos").c_str()), 1, glm::value_ptr(ecPos));
        glUniform1f(loc((p + "Kd2").c_str()), t.m_Kd2);
        glUniform1f(loc((p + "isPara").c_str()), t.m_isPara ? 1.0f : 0.0f);
        glUniform1f(loc((p + "cosCutOff").c_str()), t.m_cosCutOff);
        glUniform1f(loc((p + "cosConeAngle").c_str()), t.m_cosConeAngle);
        glUniform4fv(loc((p + "mat.amb").c_str()), 1, glm::value_ptr(t.m_mat.m_amb));
        glUniform4fv(loc((p + "mat.dfs").c_str()), 1, glm::value_ptr(t.m_mat.m_dfs));
        glUniform4fv(loc((p + "mat.spc").c_str()), 1, glm::value_ptr(t.m_mat.m_spc));
        glUniform4fv(loc((p + "mat.ems").c_str()), 1, glm::value_ptr(t.m_mat.m_ems));
    }
    glUniform1i(loc("u_lightNum"), num);
}

void MinimalGL::upload(const TMeshData& md, TItem& it)
{
    CMeshAdpStd::TPacked packed;
    CMeshAdpStd::packMesh(md, false, packed);
    glGenBuffers(1, &it.m_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, it.m_vbo);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)packed.vertBytes(), packed.m_pVerts.get(), GL_STATIC_DRAW);
    glGenBuffers(1, &it.m_ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, it.m_ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)packed.idxBytes(), packed.m_pIdx16.get(), GL_STATIC_DRAW);
    it.m_idxNum = (GLsizei)packed.m_idxNum;
    m_bufs.push_back(it.m_vbo);
    m_bufs.push_back(it.m_ibo);
}

void MinimalGL::bindMesh(const TItem& it) const
{
    glBindBuffer(GL_ARRAY_BUFFER, it.m_vbo);
    glVertexAttribPointer((GLuint)m_aVert, 3, GL_FLOAT, GL_FALSE, 32, (const void*)0);
    glVertexAttribPointer((GLuint)m_aTex, 2, GL_FLOAT, GL_FALSE, 32, (const void*)12);
    glVertexAttribPointer((GLuint)m_aNorm, 3, GL_FLOAT, GL_FALSE, 32, (const void*)20);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, it.m_ibo);
}

void MinimalGL::frame()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (const TItem& it : m_items) {
        if (!m_isShared) {
            bindMesh(it);
            glUniform4fv(m_uAmb, 1, glm::value_ptr(it.m_amb));
            glUniform4fv(m_uDfs, 1, glm::value_ptr(it.m_dfs));
            glUniform4fv(m_uSpc, 1, glm::value_ptr(it.m_spc));
        }
        const TMat4 mv = m_view * it.m_model;
        const TMat3 n = TMat3(glm::transpose(glm::inverse(mv)));
        glUniformMatrix4fv(m_uMV, 1, GL_FALSE, glm::value_ptr(mv));
        glUniformMatrix3fv(m_uN, 1, GL_FALSE, glm::value_ptr(n));
        glDrawElements(GL_TRIANGLES, it.m_idxNum, GL_UNSIGNED_SHORT, nullptr);
    }
}

void MinimalGL::release()
{
    if (!m_bufs.empty())
        glDeleteBuffers((GLsizei)m_bufs.size(), m_bufs.data());
    glDeleteTextures(1, &m_tex);
    glUseProgram(0);
    glDeleteProgram(m_prog);
    glDeleteShader(m_vs);
    glDeleteShader(m_fs);
}

std::vector<uint8_t> readFrame()
{
    std::vector<uint8_t> px((size_t)W * H * 4);
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

size_t countCalls(const std::function<void()>& f)
{
    votest::GLRecording rec;
    f();
    rec.stop();
    return rec.calls().size();
}

// Engine log lines would only fill the report.
class QuietLog : public LogHandler {
public:
    void logMsgBase(const string&) override {}
};

void runSideBySide(benchmark::State& st, bool isShared)
{
    QuietLog quiet;
    LogHandler* const pPrevLog = LogHandler::getCurHandler();
    LogHandler::setCurHandler(&quiet);
    VoHostEGL* hostEng = voHostCreate(W, H);
    VoHostEGL* hostMin = voHostCreate(W, H);
    if (!hostEng || !hostMin || !voHostMakeCurrent(hostEng)) {
        st.SkipWithError(voHostLastError());
        voHostDestroy(hostEng);
        voHostDestroy(hostMin);
        LogHandler::setCurHandler(pPrevLog);
        return;
    }
    {
        std::vector<Sp<VoObject>> objs;
        Sp<VoScene> scn;
        votest::TestApp app(resDir());
        app.addWindow(makeSp<votest::BuilderWindow>([&](votest::BuilderWindow& w) {
            scn = buildGrid(isShared, objs);
            w.addScene(scn);
        }));
        votest::startSurface(TSize(W, H));
        votest::runFrames(3); // engine start, scene start, first frame
        auto engFrame = [] { VoWinMng::getInstance()->drawUpdate(0.016f); };
        engFrame();
        glFinish();
        const std::vector<uint8_t> pxEng = readFrame();
        const size_t callsEng = countCalls(engFrame);

        voHostMakeCurrent(hostMin);
        MinimalGL mini;
        const bool isMinOk = mini.init(*scn, objs, isShared);
        mini.frame();
        glFinish();
        const std::vector<uint8_t> pxMin = readFrame();
        const size_t callsMin = countCalls([&] { mini.frame(); });

        size_t differ = 0;
        int maxDiff = 0;
        for (size_t i = 0; i < pxEng.size(); i += 4) {
            int d = 0;
            for (size_t k = 0; k < 4; k++)
                d = std::max(d, std::abs((int)pxEng[i + k] - (int)pxMin[i + k]));
            differ += d > 1 ? 1u : 0u;
            maxDiff = std::max(maxDiff, d);
        }
        if (!isMinOk || !VoEng::getInstance()->isEnabled())
            st.SkipWithError("set-up failed (shader folder?)");

        std::vector<double> cpuEng, cpuMin, wallEng, wallMin, ratio, perObj;
        const std::string sLoad0 = loadAvg();
        auto minFrame = [&] { mini.frame(); };
        for (auto _ : st) {
            for (int r = 0; r < l_nRounds; r++) {
                TRound e, m;
                if (r % 2 == 0) {
                    e = runRound(hostEng, engFrame);
                    m = runRound(hostMin, minFrame);
                } else {
                    m = runRound(hostMin, minFrame);
                    e = runRound(hostEng, engFrame);
                }
                cpuEng.push_back(e.m_cpu);
                cpuMin.push_back(m.m_cpu);
                wallEng.push_back(e.m_wall);
                wallMin.push_back(m.m_wall);
                ratio.push_back(m.m_cpu > 0 ? e.m_cpu / m.m_cpu : 0.0);
                perObj.push_back((e.m_cpu - m.m_cpu) / (K_n * K_n));
            }
        }
        mini.release();
        voHostMakeCurrent(hostEng);
        VoWinMng::getInstance()->releaseWindows();

        const double ce = median(cpuEng), cm = median(cpuMin), we = median(wallEng), wm = median(wallMin);
        const double rMed = median(ratio);
        const double rLo = ratio.empty() ? 0.0 : *std::min_element(ratio.begin(), ratio.end());
        const double rHi = ratio.empty() ? 0.0 : *std::max_element(ratio.begin(), ratio.end());
        st.counters["eng_cpu_us"] = ce;
        st.counters["min_cpu_us"] = cm;
        st.counters["cpu_ratio"] = rMed;
        st.counters["ratio_lo"] = rLo;
        st.counters["ratio_hi"] = rHi;
        st.counters["eng_us_per_obj"] = median(perObj);
        st.counters["eng_wall_us"] = we;
        st.counters["min_wall_us"] = wm;
        st.counters["eng_calls"] = (double)callsEng;
        st.counters["min_calls"] = (double)callsMin;
        st.counters["px_differ"] = (double)differ;
        st.counters["px_max_diff"] = maxDiff;
        const char* sLpThreads = std::getenv("LP_NUM_THREADS");
        std::printf("%s grid, %d rounds of %d frames, LP_NUM_THREADS=%s (load average before: %s, after: %s)\n"
                    "  CPU per frame: engine %.0f us, minimal loop %.0f us; ratio %.3f (rounds %.3f .. %.3f);\n"
                    "  engine's own cost %.3f us per object; wall per frame: engine %.0f us, minimal %.0f us;\n"
                    "  GL calls per frame: engine %zu, minimal %zu; pixels differing %zu (largest difference %d)\n",
                    isShared ? "shared-model" : "distinct-model", l_nRounds, l_nFrames, sLpThreads ? sLpThreads : "-",
                    sLoad0.c_str(),
                    loadAvg().c_str(), ce, cm, rMed, rLo, rHi, median(perObj), we, wm, callsEng, callsMin, differ,
                    maxDiff);
    }
    voHostDestroy(hostMin);
    voHostDestroy(hostEng);
    LogHandler::setCurHandler(pPrevLog);
}

void BM_SharedModelGrid30x30(benchmark::State& st) { runSideBySide(st, true); }
void BM_DistinctModelGrid900(benchmark::State& st) { runSideBySide(st, false); }

} // namespace

BENCHMARK(BM_SharedModelGrid30x30)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DistinctModelGrid900)->Iterations(1)->Unit(benchmark::kMillisecond);

// --vo_rounds=N and --vo_frames=N are taken out before Google Benchmark
// reads the rest.
int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    l_nRounds = vobench::takeCountArg(args, "vo_rounds", l_nRounds);
    l_nFrames = vobench::takeCountArg(args, "vo_frames", l_nFrames);
    int n = (int)args.size();
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
