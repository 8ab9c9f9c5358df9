// Shared pieces of the text and render-target tests (see TextTestKit.h).
#include "TextTestKit.h"

#include <cstdlib>

using namespace Vo3d;

namespace votest {

Sp<const VoText::TFont> dejaVu(int fontSize)
{
    auto p = makeSp<VoText::TFont>();
    p->m_sName = K_sDejaVu;
    p->m_fontSize = fontSize;
    return p;
}

VoMeshData makeTexturedCube(float half)
{
    VoMeshData md;
    // Each face: its normal axis n and two in-plane axes u, v (u x v = n).
    const TVec3 axes[6][3] = {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
                              {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                              {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    md.addTexCo(TVec2(0, 0));
    md.addTexCo(TVec2(1, 0));
    md.addTexCo(TVec2(0, 1));
    md.addTexCo(TVec2(1, 1));
    for (size_t f = 0; f < 6; f++) {
        const TVec3 n = axes[f][0], u = axes[f][1], v = axes[f][2];
        const size_t base = f * 4;
        md.addVert((n - u - v) * half);
        md.addVert((n + u - v) * half);
        md.addVert((n - u + v) * half);
        md.addVert((n + u + v) * half);
        md.addNorm(n);
        // Rows: corners 0-1 along the bottom edge, 2-3 along the top.
        TMeshData::TFaceIdx q;
        for (size_t k = 0; k < 4; k++)
            q.m_verts[k] = TMeshData::TFaceIdx::TVertIdx(base + k, k, f);
        md.addQuad(q, true);
    }
    return md;
}

TFrame renderFrame(const std::string& sResDir, int w, int h, BuilderWindow::TBuild build, const TColor& bk)
{
    TestApp app(sResDir);
    auto win = makeSp<BuilderWindow>(std::move(build));
    win->m_cfg.m_bkColor = bk;
    app.addWindow(win);
    startSurface(TSize((float)w, (float)h));
    runFrames(4);
    TFrame f = readFrame(w, h);
    VoWinMng::getInstance()->releaseWindows();
    return f;
}

int countNear(const TFrame& f, int x0, int y0, int w, int h, TRgb c, int tol)
{
    int n = 0;
    for (int y = y0; y < y0 + h; y++)
        for (int x = x0; x < x0 + w; x++) {
            const TRgb p = pixelAt(f, x, y);
            if (std::abs(p.r - c.r) <= tol && std::abs(p.g - c.g) <= tol && std::abs(p.b - c.b) <= tol)
                n++;
        }
    return n;
}

} // namespace votest
