// Font choice of text items: the default font and the file a font names.
#pragma once

#include <Vo3d.h>

namespace Vo3d {

// The font a text without one uses: the first available font, or null.
const VoText::TFont* dfltFont();
// The file of pFont for the render engine: the name as it is when it starts
// with "/", else the resource folder + name; empty (the built-in font) for
// no font or an empty name. The reference stays valid until the next call
// on the same thread; the text's storage is reused, so steady drawing
// allocates nothing.
const string& fontFile(const VoText::TFont* pFont);
// The pixel size of a text: px if positive, else the font's, else 0 (the
// render engine's default).
int fontPx(int px, const VoText::TFont* pFont);

} // namespace Vo3d
