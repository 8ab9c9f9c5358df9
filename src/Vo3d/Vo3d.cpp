// VoEng: the engine facade. Starts and stops the render engine core, owns
// the shared default white texture and forwards the per-frame calls.
#include <Vo3d.h>
#include <core/VoRenderAdpStd.h>
#include <core/VoRenderEng.h>

#include <cstdint>

namespace Vo3d {

namespace {
Sp<VoEng> l_pInstance;

// Address of an object as a number, so the log shows "0x..." exactly once.
template <class T> string addrHex(const Sp<T>& p)
{
    return v2hex((uintptr_t)p.get());
}
} // namespace

VoEng::VoEng() : m_hasInit(false), m_isEnabled(false) {}

Sp<VoEng> VoEng::getInstance()
{
    if (!l_pInstance)
        l_pInstance = makeSp<VoEng>();
    return l_pInstance;
}

bool VoEng::initEng(const string& sPathShader)
{
    logInfo("VoEng::initEng()");
    VoRenderEng::getInstance()->setAutoRestore(m_cfg.m_isAutoRestore);
    bool isOK = VoRenderEng::getInstance()->initEng(sPathShader);
    m_hasInit = true;
    if (isOK) {
        m_pDfltTexAdp = getDfltTexAdp();
        m_isEnabled = true;
    }
    return isOK;
}

void VoEng::releaseEng()
{
    logInfo("VoEng::releaseEng()");
    dropDfltTexAdp();
    m_isEnabled = false;
    m_hasInit = false;
    VoRenderEng::getInstance()->releaseEng();
    logInfo("VoEng::releaseEng() done");
}

void VoEng::onSurfaceNew()
{
    logDbg("VoEng::onSurfaceNew()");
    dropDfltTexAdp();
    m_isEnabled = false;
    VoRenderEng::getInstance()->onSurfaceNew();
}

// Kept when objects are restored: the default textures the application's
// models hold are this one, restored once at its first bind.
void VoEng::dropDfltTexAdp()
{
    const auto* pStd = dynamic_cast<const CTexAdpStd*>(m_pDfltTexAdp.get());
    if (m_cfg.m_isAutoRestore && pStd && pStd->keptBytes() > 0)
        return;
    logDbg("Default Texture adp removed at 0x" + addrHex(m_pDfltTexAdp));
    m_pDfltTexAdp.reset();
}

void VoEng::invalidateGLState() { VoRenderEng::getInstance()->invalidateGLState(); }

Sp<const CRenderAdp::CTexAdp> VoEng::getDfltTexAdp()
{
    if (m_pDfltTexAdp)
        return m_pDfltTexAdp;
    static const TSize K_dfltTexSize(64, 64);
    VoImg img(K_dfltTexSize);
    img.fillColor(VoImg::TPixel(255, 255, 255, 255));
    Sp<CRenderAdp> pAdp = VoRenderEng::getInstance()->getCurRenderAdp();
    if (!pAdp)
        return nullptr;
    m_pDfltTexAdp = pAdp->createTextureAdp(img);
    logDbg("Default Texture adp instantiated at 0x" + addrHex(m_pDfltTexAdp));
    return m_pDfltTexAdp;
}

void VoEng::onFrameStart()
{
    VoRenderEng* pRender = VoRenderEng::getInstance();
    pRender->setAutoRestore(m_cfg.m_isAutoRestore);
    pRender->onFrameStart();
}

void VoEng::onFrameEnd() { VoRenderEng::getInstance()->onFrameEnd(); }

void VoEng::clearScreen(const TColor& bkColor) { VoRenderEng::getInstance()->clearScreen(bkColor); }

Sp<CRenderAdp> VoEng::getCurRenderAdp() { return VoRenderEng::getInstance()->getCurRenderAdp(); }

} // namespace Vo3d
