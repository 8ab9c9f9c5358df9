// The render engine core: start-up, the current adapter and frame-level GL calls.
#include "core/VoRenderEng.h"

#include "VoGLState.h"
#include "text/VoTextRenderer.h"
#include "core/VoRenderAdpStd.h"

#include <GLES2/gl2.h>

#include <new>

namespace Vo3d {

const string K_sFileVert = "VoShaderVert.vsh";
const string K_sFileFrag = "VoShaderFrag.vsh";

VoRenderEng* VoRenderEng::m_pInstance = nullptr;

namespace {

// A float coordinate truncated toward zero into the GLint range (NaN gives 0).
GLint toGLint(float f)
{
    if (!(f == f))
        return 0;
    if (f >= 2147483520.0f)
        return 2147483520;
    if (f <= -2147483520.0f)
        return -2147483520;
    return (GLint)f;
}

} // namespace

VoRenderEng::VoRenderEng() {}

VoRenderEng::~VoRenderEng() {}

VoRenderEng* VoRenderEng::getInstance()
{
    if (!m_pInstance)
        m_pInstance = new (std::nothrow) VoRenderEng();
    return m_pInstance;
}

bool VoRenderEng::initEng(const string& sPath_shader)
{
    logInfo("VoRenderEng::initEng()");
    dropDeviceState();
    VoGLState::get().invalidate(); // a start may follow any GL use by the host
    const bool isNewGen = TGLGenStamp::current() == 0;
    if (isNewGen) {
        m_pCurRenderAdp.reset(); // of an ended generation: makes no GL call
        TGLGenStamp::beginIfEnded();
        CTexAdpStd::resetBindCache();
    }
    Sp<VoRenderAdpStd> pAdp = makeSp<VoRenderAdpStd>();
    if (!pAdp->loadShader(sPath_shader + K_sFileVert, sPath_shader + K_sFileFrag)) {
        pAdp.reset();
        if (isNewGen)
            TGLGenStamp::endAndRelease(); // nothing runs in it
        logErr("VoRenderEng::initEng() failed");
        return false;
    }
    // Replacing a running adapter destroys its program; the new one is made
    // current again afterwards so a restart leaves it in use.
    m_pCurRenderAdp = pAdp;
    applyBaseState();
    pAdp->applyMaterial(TMaterial());
    logInfo("VoEng::initEng() Done OK.");
    return true;
}

void VoRenderEng::releaseEng()
{
    logInfo("VoRenderEng::releaseEng()");
    dropDeviceState();
    m_pCurRenderAdp.reset();
    TGLGenStamp::endAndRelease();
    VoGLState::get().invalidate();
    logInfo("VoRenderEng::releaseEng() done.");
}

void VoRenderEng::onSurfaceNew()
{
    logDbg("VoRenderEng::onSurfaceNew()");
    TGLGenStamp::endLost();
    dropDeviceState();
    m_pCurRenderAdp.reset();
    VoGLState::get().invalidate();
}

void VoRenderEng::applyBaseState()
{
    VoGLState& st = VoGLState::get();
    auto pAdp = std::dynamic_pointer_cast<VoRenderAdpStd>(m_pCurRenderAdp);
    if (pAdp && pAdp->getShader())
        pAdp->getShader()->bindShader();
    st.enable(GL_DEPTH_TEST);
    st.activeTexture(GL_TEXTURE0);
    st.enable(GL_BLEND);
    st.blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void VoRenderEng::invalidateGLState()
{
    VoGLState::get().invalidate();
    if (m_pCurRenderAdp)
        applyBaseState();
}

// One clear of both buffers: the clear colour plays no part in clearing the
// depth buffer, so the (0, 0, 0, 0) colour and the second clear of the
// step-by-step sequence change nothing and are left out.
void VoRenderEng::clearScreen(const TColor& c)
{
    VoGLState::get().clearColor(c.r, c.g, c.b, c.a);
    glClear(GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT);
}

void VoRenderEng::clearDepthBuf()
{
    VoGLState::get().clearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_DEPTH_BUFFER_BIT);
}

void VoRenderEng::onFrameStart() { VoGLState::get().enable(GL_DEPTH_TEST); }

void VoRenderEng::onFrameEnd()
{
    if (!m_pText)
        return;
    m_pText->flush();
    m_pText->endFrame();
}

// The text renderer's GL objects go while their context is still current
// (after a loss they are forgotten without a GL call, see VoGLGen.h); a
// target left open by a scene that never ended it is let go.
void VoRenderEng::dropDeviceState()
{
    m_pText.reset();
    dropTargets();
}

int VoRenderEng::getGLErrCode() const { return (int)glGetError(); }

void VoRenderEng::readFramePixel(int W, int H, void* ptr) const
{
    if (!ptr || W <= 0 || H <= 0)
        return;
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, ptr);
}

void VoRenderEng::setViewPort(const TRect& rect)
{
    flushText();
    m_viewRect = rect;
    const TSize size = rect.getSize();
    VoGLState::get().viewport(toGLint(rect.pos0.x), toGLint(rect.pos0.y), toGLint(size.w), toGLint(size.h));
}

} // namespace Vo3d
