/*
 * Builds one window with a lit cube and records start-ups, scene updates and the last command for
 * a host to read back. The application's start-up adds the window, and the window's own start-up
 * adds the scene.
 */
#include "JniTestApp.h"

#include <stdexcept>

namespace votest {

using namespace Vo3d;

const TColor K_jniTestBkColor(0.2f, 0.4f, 0.6f, 1.0f);
// Each byte is the float times 255: 0.2 gives 51, 0.4 gives 102, 0.6 gives 153.
const unsigned char K_jniTestBkRGBA[4] = {51, 102, 153, 255};

JniTestWindow::JniTestWindow() { m_cfg.m_bkColor = K_jniTestBkColor; }

void JniTestWindow::onInit()
{
    VoWindow::onInit();
    m_initCount++;

    // Cube of edge 2 whose front face sits 3 units in front of the camera.
    auto pScn = makeSp<VoScene>();
    auto pCube = makeSp<VoObject>(VoModel::createCube(TVec3(1, 1, 1), TVec3(0, 0, 0), TColor(1, 0, 0, 1)));
    pCube->setPos(TVec3(0, 0, -4));
    pScn->addObj(pCube);
    if (auto pLight = pScn->getLights()[0])
        pLight->setLightColor(TColor(1, 1, 1, 1));
    pScn->setOnUpdatCallBack([this](float deltaT) {
        m_updateCount++;
        m_lastDeltaT = deltaT;
    });
    addScene(pScn);
}

void JniTestApp::onInit()
{
    VoApp::onInit();
    m_initCount++;
    // A repeated start-up is counted but keeps the existing window.
    if (!m_pWin) {
        m_pWin = makeSp<JniTestWindow>();
        addWindow(m_pWin);
    }
}

std::string JniTestApp::onCmd(const std::string& sCmd)
{
    // Stored before the throw, so lastCmd() also shows a command that failed.
    m_sLastCmd = sCmd;
    if (sCmd == "throw")
        throw std::runtime_error("JniTestApp::onCmd");
    if (sCmd == "bytes:utf8")
        return "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";
    if (sCmd == "bytes:invalid")
        return "\xFFok\xC0\xED\xA0\x80";
    // The explicit length keeps the bytes after the NUL.
    if (sCmd == "bytes:nul")
        return std::string("a\0b", 3);
    return "echo:" + sCmd;
}

} // namespace votest
