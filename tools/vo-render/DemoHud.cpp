/*
 * Makes the demo's caption: makeHud() joins the model's name with the total that countTriangles()
 * collects by recursion over the child models.
 */
#include "DemoHud.h"

#include <core/VoRenderAdpStd.h>

#include <unistd.h>

using namespace ctl;
using namespace Vo3d;

namespace vorender {

namespace {

const char* const K_sHudFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int K_hudPx = 18;

} // namespace

// A mesh whose adapter is null or not a CMeshAdpStd counts as zero.
size_t countTriangles(const VoModel& model)
{
    size_t n = 0;
    if (Sp<const VoMesh> pMesh = model.getMesh())
        if (auto pAdp = dynamic_cast<const CMeshAdpStd*>(pMesh->m_renderAdp.get()))
            n += pAdp->getTrianNum();
    for (const Sp<const VoModel>& pChild : model.getChildModels().all())
        if (pChild)
            n += countTriangles(*pChild);
    return n;
}

Sp<VoText> makeHud(const VoModel& model, const TSize& viewSize)
{
    auto pFont = makeSp<VoText::TFont>();
    if (access(K_sHudFont, R_OK) == 0)
        pFont->m_sName = K_sHudFont;
    const string sLine = model.getName() + "  |  " + v2s(countTriangles(model)) + " triangles";
    // y counts from the bottom: a view 600 high puts the line at 600 - 12 - 18 = 570.
    return makeSp<VoText>(sLine, TVec2(12.0f, viewSize.h - 12.0f - (float)K_hudPx), TColor(1.0f, 1.0f, 1.0f, 0.92f),
                          K_hudPx, pFont);
}

} // namespace vorender
