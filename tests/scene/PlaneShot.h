// Pictures of objects on the plane z = -depth, seen by a scene's default
// camera (50 degrees across), for pixel tests of models: the app, window
// and scene are made, a few frames drawn, the frame's pixels kept.
//
//   votest::PlaneShot shot(resDir(), 128, 128, TColor(0.2f, 0.2f, 0.6f, 1));
//   shot.draw([](VoScene& scn) { scn.addObj(obj); });   // obj placed at z = -3
//   EXPECT_TRUE(votest::colorNear(shot.at(0.5f, 0.5f), red, 2));
#pragma once

#include "GLTest.h"
#include "SceneHarness.h"

#include <GLES2/gl2.h>
#include <glm/gtc/constants.hpp>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace votest {

class PlaneShot {
public:
    PlaneShot(std::string sResDir, int w, int h, const Vo3d::TColor& bk, float depth = 3.0f)
        : m_sResDir(std::move(sResDir)), m_w(w), m_h(h), m_bk(bk), m_depth(depth)
    {
    }
    ~PlaneShot() { release(); }

    // Starts an app whose window's scene gets what fill adds (on the GL
    // thread, engine running), draws three frames and keeps the pixels.
    // The windows stay until release() (or the next draw), so that the
    // caller can query the device objects.
    void draw(const std::function<void(Vo3d::VoScene&)>& fill)
    {
        release();
        m_pApp.reset(new TestApp(m_sResDir));
        // Built on the window's first start only: after a new surface the
        // engine brings the scene back (drawAfterLoss).
        auto win = Vo3d::makeSp<BuilderWindow>([&](BuilderWindow& w) {
            if (w.m_initCount != 1)
                return;
            auto scn = Vo3d::makeSp<Vo3d::VoScene>();
            fill(*scn);
            w.addScene(scn);
        });
        win->m_cfg.m_bkColor = m_bk;
        m_pApp->addWindow(win);
        startSurface(Vo3d::TSize((float)m_w, (float)m_h));
        runFrames(3);
        readPixels();
    }
    // After draw: the GL context goes for good, a new one is made current,
    // the host reports the new surface and frames are drawn again; the
    // pixels are those of the new context. False when no context was had.
    bool drawAfterLoss()
    {
        if (!GLEnv::renew())
            return false;
        startSurface(Vo3d::TSize((float)m_w, (float)m_h));
        runFrames(3);
        readPixels();
        return true;
    }
    void release()
    {
        if (!m_pApp)
            return;
        Vo3d::VoEng::getInstance()->invalidateGLState(); // the caller's queries may have bound things
        Vo3d::VoWinMng::getInstance()->releaseWindows();
        m_pApp.reset();
    }
    // The pixel showing the point (x, y) of the plane.
    Rgba at(float x, float y) const
    {
        const float half = m_depth * std::tan(glm::radians(25.0f));
        const int px = (int)((float)m_w * 0.5f * (1.0f + x / half));
        const int py = (int)((float)m_h * 0.5f * (1.0f + y / half));
        const uint8_t* p = &m_px[(size_t)(py * m_w + px) * 4];
        return Rgba{p[0], p[1], p[2], p[3]};
    }
    size_t countNear(const Rgba& c, int tol) const
    {
        size_t n = 0;
        for (size_t i = 0; i + 3 < m_px.size(); i += 4)
            n += colorNear(Rgba{m_px[i], m_px[i + 1], m_px[i + 2], m_px[i + 3]}, c, tol) ? 1u : 0u;
        return n;
    }
    float depth() const { return m_depth; }

private:
    void readPixels()
    {
        m_px.assign((size_t)m_w * (size_t)m_h * 4, 0);
        glReadPixels(0, 0, m_w, m_h, GL_RGBA, GL_UNSIGNED_BYTE, m_px.data());
    }

    std::string m_sResDir;
    int m_w, m_h;
    Vo3d::TColor m_bk;
    float m_depth;
    std::unique_ptr<TestApp> m_pApp;
    std::vector<uint8_t> m_px;
};

} // namespace votest
