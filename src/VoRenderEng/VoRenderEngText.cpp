// Text drawing of the render engine: hands texts to the text renderer.
#include "core/VoRenderEng.h"

#include "text/VoTextRenderer.h"

namespace Vo3d {

namespace {
const string K_sBuiltinFont;
}

void VoRenderEng::drawText(const string& str, const TColor& c, const TVec2& pos)
{
    drawText(str, c, pos, K_sBuiltinFont, CTextRenderer::K_dfltPx);
}

void VoRenderEng::drawText(const string& str, const TColor& c, const TVec2& pos, const string& sFontFile, int px)
{
    if (!m_pCurRenderAdp || str.empty())
        return;
    if (!m_pText)
        m_pText.reset(new CTextRenderer());
    m_pText->queue(str, c, pos, sFontFile, px);
}

void VoRenderEng::flushText()
{
    if (m_pText)
        m_pText->flush();
}

} // namespace Vo3d
