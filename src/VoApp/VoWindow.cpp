// VoWindow: an ordered list of scenes and the per-frame cycle, run under
// the window's draw mutex.
#include <Vo3d.h>

namespace Vo3d {

namespace {
const string K_sSubPath_shader = "VoShader/";

// The windows whose frame cycle runs on this thread, innermost last: lets a
// re-entrant call be refused instead of locking the mutex a second time.
struct TDrawingWin {
    const VoWindow* m_pWin;
    const TDrawingWin* m_pOuter;
};
thread_local const TDrawingWin* tl_pDrawing = nullptr;

bool isDrawingOnThisThread(const VoWindow* pWin)
{
    for (const TDrawingWin* p = tl_pDrawing; p; p = p->m_pOuter)
        if (p->m_pWin == pWin)
            return true;
    return false;
}

// Marks a window as drawing on this thread for the lifetime of the guard.
class DrawingMark {
public:
    explicit DrawingMark(const VoWindow* pWin) : m_node{pWin, tl_pDrawing} { tl_pDrawing = &m_node; }
    ~DrawingMark() { tl_pDrawing = m_node.m_pOuter; }
    DrawingMark(const DrawingMark&) = delete;
    DrawingMark& operator=(const DrawingMark&) = delete;

private:
    TDrawingWin m_node;
};
} // namespace

// Opaque black background and zero size until the host reports one.
VoWindow::VoWindow() : m_isDrawing(false), m_hasInit(false) {}

void VoWindow::onDrawUpdate(float deltaT)
{
    if (isDrawingOnThisThread(this)) {
        logWarn("VoWindow::onDrawUpdate() ignored: called from inside the window's own frame");
        return;
    }
    std::lock_guard<std::mutex> lock(m_mtx_draw);
    DrawingMark mark(this);
    if (m_isDrawing)
        return;
    m_isDrawing = true;
    if (!m_hasInit) {
        onInit();
        m_hasInit = true;
        m_isDrawing = false;
        return;
    }
    Sp<VoEng> pEng = VoEng::getInstance();
    pEng->onFrameStart();
    pEng->clearScreen(m_cfg.m_bkColor);
    // Index loops: a scene's hooks may add or remove scenes of this window.
    for (size_t i = 0; i < m_scnAry.size(); i++)
        if (Sp<VoScene> pScn = m_scnAry[i])
            pScn->onUpdate((double)deltaT);
    for (size_t i = 0; i < m_scnAry.size(); i++)
        if (Sp<VoScene> pScn = m_scnAry[i])
            pScn->onDraw();
    pEng->onFrameEnd();
    m_isDrawing = false;
}

void VoWindow::onWindowSize(const TSize& size)
{
    logInfo("VoWindow::onWindowSize() [" + v2s(size.w) + "x" + v2s(size.h) + "]");
    m_cfg.m_size = size;
    for (size_t i = 0; i < m_scnAry.size(); i++)
        if (Sp<VoScene> pScn = m_scnAry[i])
            pScn->onWindowSize(size);
}

void VoWindow::onKeyboard(unsigned char) {}

void VoWindow::onMouseClick(TE_MouseButton, bool, int, int) {}

void VoWindow::onMouseMove(int, int) {}

void VoWindow::addScene(Sp<VoScene> pScn)
{
    logInfo("VoWindow::addScene() [" + v2s(m_scnAry.size()) + "]");
    m_scnAry.add(pScn);
    if (pScn)
        pScn->onWindowSize(m_cfg.m_size);
}

void VoWindow::removeAllScene()
{
    logInfo("VoWindow::removeAllScene() -- " + v2s(m_scnAry.size()) + " scenes");
    m_scnAry.clear();
}

void VoWindow::initWindow() { m_hasInit = false; }

void VoWindow::releaseWindow()
{
    onRelease();
    VoEng::getInstance()->releaseEng();
}

// Without a registered application there is no resource folder: the engine
// stays uninitialised and scenes do not draw.
void VoWindow::onInit()
{
    logInfo("VoWindow::onInit()");
    VoApp* pApp = VoApp::getInstance();
    if (!pApp) {
        logErr("VoWindow::onInit() failed: no VoApp instance");
        return;
    }
    VoEng::getInstance()->initEng(pApp->m_cfg.m_sPathRes + K_sSubPath_shader);
}

void VoWindow::onRelease()
{
    logInfo("VoWindow::onRelease()");
    removeAllScene();
}

} // namespace Vo3d
