// VoText: a text item a scene draws after its objects, through the render
// engine's text drawing.
#include "VoRenderEng/text/VoTextFonts.h"

#include <core/VoRenderEng.h>

namespace Vo3d {

// Empty text, opaque white, at (0, 0), font size 0, no font.
VoText::VoText() : m_color(1.0f, 1.0f, 1.0f, 1.0f), m_pos(0.0f, 0.0f), m_fontSize(0) {}

VoText::VoText(const string& sText, const TVec2& pos, const TColor& color, int fontSize, Sp<const TFont> pFont)
    : m_pFont(std::move(pFont)), m_sText(sText), m_color(color), m_pos(pos), m_fontSize(fontSize)
{
}

void VoText::onDraw() const
{
    const TFont* pFont = m_pFont ? m_pFont.get() : dfltFont();
    VoRenderEng::getInstance()->drawText(m_sText, m_color, m_pos, fontFile(pFont), fontPx(m_fontSize, pFont));
}

} // namespace Vo3d
