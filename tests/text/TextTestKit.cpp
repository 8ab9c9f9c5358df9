// Shared pieces of the text and render-target tests (see TextTestKit.h).
#include "TextTestKit.h"

#include <GLES2/gl2.h>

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
    // Corner k gets the coordinate (k & 1, k >> 1), the same order in which the loop adds its
    // vertices: k = 2 is u 0, v 1, the corner at n - u + v. Changing one order without the other
    // would turn or mirror the picture on the faces.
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
        // Positions are separate for each face, the four texture coordinates are shared by all,
        // and one normal serves a whole face. Corner 3 of face 2 is vertex 2 * 4 + 3 = 11 with
        // coordinate 3 and normal 2.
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
    // The pixels have to be read while the windows still exist, so this comes before the release.
    TFrame f = readFrame(w, h);
    VoWinMng::getInstance()->releaseWindows();
    return f;
}

namespace {
bool isNear(const TRgb& p, const TRgb& c, int tol)
{
    return std::abs(p.r - c.r) <= tol && std::abs(p.g - c.g) <= tol && std::abs(p.b - c.b) <= tol;
}
} // namespace

int countNear(const TFrame& f, int x0, int y0, int w, int h, TRgb c, int tol)
{
    // The rectangle is not clipped here; callers keep it inside the frame.
    int n = 0;
    for (int y = y0; y < y0 + h; y++)
        for (int x = x0; x < x0 + w; x++)
            n += isNear(pixelAt(f, x, y), c, tol);
    return n;
}

std::vector<uint8_t> readTarget(const CTargetTexAdpStd& t)
{
    // Four bytes a pixel make each row a multiple of 4 long, so GL's default pack alignment adds
    // no padding and this size is exact.
    std::vector<uint8_t> px((size_t)(t.width() * t.height() * 4));
    GLint prev = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prev);
    glBindFramebuffer(GL_FRAMEBUFFER, t.getFramebuffer());
    glReadPixels(0, 0, t.width(), t.height(), GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)prev);
    return px;
}

int countNear(const std::vector<uint8_t>& px, TRgb c, int tol)
{
    int n = 0;
    // Testing i + 3 rather than size() - 3 keeps an empty block from wrapping around. Alpha is not
    // compared.
    for (size_t i = 0; i + 3 < px.size(); i += 4)
        n += isNear(TRgb{px[i], px[i + 1], px[i + 2]}, c, tol);
    return n;
}

} // namespace votest
