// Text drawing hook of the render engine.
#include "core/VoRenderEng.h"

namespace Vo3d {

// Text items call this when they draw; the engine has no text renderer, so
// nothing is drawn and no GL call is made.
void VoRenderEng::drawText(const string&, const TColor&, const TVec2&) {}

} // namespace Vo3d
