// VoWinMng: the window manager singleton. Fans out what the host reports
// (screen size, surface created and lost, frame ticks) to every window in
// the order they were added.
#include <Vo3d.h>

namespace Vo3d {

Sp<VoWinMng> VoWinMng::m_pInstance;

VoWinMng::VoWinMng() {}

Sp<VoWinMng> VoWinMng::getInstance()
{
    if (!m_pInstance)
        m_pInstance = makeSp<VoWinMng>();
    return m_pInstance;
}

void VoWinMng::setInstance(Sp<VoWinMng> p) { m_pInstance = std::move(p); }

// Fan-outs walk the list by index, so a window hook may add windows safely.
// No check for duplicates; an empty pointer is kept but never called.
void VoWinMng::addWindow(Sp<VoWindow> pWin) { m_winAry.add(std::move(pWin)); }

TSize VoWinMng::getScreenSize() { return m_screenSize; }

bool VoWinMng::onScreenSize(const TSize& screenSize)
{
    m_screenSize = screenSize;
    for (size_t i = 0; i < m_winAry.size(); i++)
        if (Sp<VoWindow> pWin = m_winAry[i])
            pWin->onWindowSize(screenSize);
    return true;
}

void VoWinMng::drawUpdate(float deltaT)
{
    for (size_t i = 0; i < m_winAry.size(); i++)
        if (Sp<VoWindow> pWin = m_winAry[i])
            pWin->onDrawUpdate(deltaT);
}

// A new surface comes with a new GL context: the engine forgets the old one
// before the windows start again.
void VoWinMng::initWindows()
{
    VoEng::getInstance()->onSurfaceNew();
    for (size_t i = 0; i < m_winAry.size(); i++)
        if (Sp<VoWindow> pWin = m_winAry[i])
            pWin->initWindow();
}

void VoWinMng::releaseWindows()
{
    for (size_t i = 0; i < m_winAry.size(); i++)
        if (Sp<VoWindow> pWin = m_winAry[i])
            pWin->releaseWindow();
}

// The host owns the frame loop.
void VoWinMng::startMainLoop() {}

Sp<VoWindow> VoWinMng::getWindow(int idx)
{
    if (idx < 0)
        return nullptr;
    return m_winAry[(size_t)idx];
}

void VoWinMng::onQuit() { m_winAry.clear(); }

bool VoWinMng::initMng(int, char**) { return false; }

} // namespace Vo3d
