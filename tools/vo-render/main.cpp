// vo-render: renders the built-in demo scene, or a model file (OBJ, glTF), with VoEng on
// a headless OpenGL ES context and writes the frames as PNG files.
//
// Exit codes: 0 done; 1 bad option; 2 model missing or unreadable; 3 model
// failed to load; 4 output cannot be written; 5 no GL context or engine;
// 6 the model has nothing to draw (no triangles); 7 the model has no
// animation of the --anim index or name.
#include "FrameWriter.h"
#include "RenderApp.h"
#include "RenderOptions.h"

#include <VoHostEGL.h>

#include <cmath>
#include <cstdio>
#include <fstream>

using namespace ctl;
using namespace Vo3d;
using namespace vorender;

namespace {

enum { K_exitOK = 0, K_exitUsage = 1, K_exitModel = 2, K_exitLoad = 3, K_exitOut = 4, K_exitGL = 5, K_exitEmpty = 6,
       K_exitAnim = 7 };
const float K_frameTime = 1.0f / 60.0f;
// Frames before the first drawn one: the window's start-up, then the scenes'.
const int K_warmUpFrames = 3;

int fail(int code, const std::string& sMsg)
{
    std::fprintf(stderr, "vo-render: %s\n", sMsg.c_str());
    return code;
}

bool isReadable(const std::string& sFile)
{
    std::ifstream f(sFile, std::ios::binary);
    return f.good() && f.peek() != std::ifstream::traits_type::eof();
}

// Whether a file can be created at sFile (checked before any rendering).
bool isWritable(const std::string& sFile)
{
    std::ifstream existing(sFile, std::ios::binary);
    bool existed = existing.good();
    existing.close();
    std::ofstream f(sFile, std::ios::binary | std::ios::app);
    bool isOK = f.good();
    f.close();
    if (isOK && !existed)
        std::remove(sFile.c_str());
    return isOK;
}

void progress(int done, int total)
{
    if (total >= 10)
        std::fprintf(stderr, "\rvo-render: frame %d/%d", done, total);
    if (total >= 10 && done == total)
        std::fprintf(stderr, "\n");
}

class HostGuard {
public:
    explicit HostGuard(VoHostEGL* p) : m_p(p) {}
    ~HostGuard() { voHostDestroy(m_p); }
    HostGuard(const HostGuard&) = delete;
    HostGuard& operator=(const HostGuard&) = delete;

private:
    VoHostEGL* m_p;
};

int render(const RenderOptions& opt)
{
    if (!opt.sModel.empty() && !isReadable(opt.sModel))
        return fail(K_exitModel, "cannot read model '" + opt.sModel + "'");
    const std::string sFirstOut = opt.turntable > 0 ? numberedName(opt.sOut, 1) : opt.sOut;
    if (!isWritable(sFirstOut))
        return fail(K_exitOut, "cannot write output '" + sFirstOut + "'");

    VoHostEGL* pHost = voHostCreate(opt.width, opt.height);
    if (!pHost || !voHostMakeCurrent(pHost))
        return fail(K_exitGL, std::string("no OpenGL ES context: ") + voHostLastError());
    HostGuard hostGuard(pHost);

    // The host's order of calls: application start, surface, size, frames.
    RenderApp app(opt);
    VoApp::setInstance(&app);
    app.m_cfg.m_sPathRes = opt.sResDir;
    app.m_cfg.m_sPathDoc = "./";
    app.onInit();
    auto pWinMng = app.getWinMng();
    pWinMng->initWindows();
    pWinMng->onScreenSize(TSize((float)opt.width, (float)opt.height));

    pWinMng->drawUpdate(K_frameTime); // the window starts the engine and builds its scene
    auto pWin = app.getWindow();
    if (!pWin->isEngineUp())
        return fail(K_exitGL, "the engine did not start from '" + opt.sResDir + "VoShader/'");
    if (!pWin->isModelOK()) {
        const std::string sModel = opt.sModel.empty() ? opt.sResDir + "samples/scene.obj" : opt.sModel;
        return fail(K_exitLoad, "model '" + sModel + "' failed to load (see the reader's messages above)");
    }
    if (!opt.sModel.empty() && pWin->modelTriangles() == 0)
        return fail(K_exitEmpty, "model '" + opt.sModel + "' has nothing to draw (no triangles)");
    if (!pWin->isAnimOK())
        return fail(K_exitAnim, "model '" + opt.sModel + "' has no animation '" + opt.sAnim + "'");
    for (int i = 1; i < K_warmUpFrames + opt.frames - 1; i++)
        pWinMng->drawUpdate(K_frameTime);

    const int pictures = opt.turntable > 0 ? opt.turntable : 1;
    for (int i = 0; i < pictures; i++) {
        if (opt.turntable > 0)
            pWin->setTurn(6.2831853f * (float)i / (float)pictures);
        pWinMng->drawUpdate(K_frameTime);
        const std::string sFile = opt.turntable > 0 ? numberedName(opt.sOut, i + 1) : opt.sOut;
        if (!writeFrame(opt.width, opt.height, sFile))
            return fail(K_exitOut, "cannot write output '" + sFile + "'");
        progress(i + 1, pictures);
    }
    pWinMng->releaseWindows();
    std::printf("vo-render: wrote %s\n", sFirstOut.c_str());
    return K_exitOK;
}

} // namespace

int main(int argc, char** argv)
{
    RenderOptions opt;
    std::string sErr;
    if (!parseOptions(argc, argv, opt, sErr)) {
        std::fprintf(stderr, "vo-render: %s\n%s", sErr.c_str(), usageText());
        return K_exitUsage;
    }
    if (opt.isHelp) {
        std::printf("%s", usageText());
        return K_exitOK;
    }
    return render(opt);
}
