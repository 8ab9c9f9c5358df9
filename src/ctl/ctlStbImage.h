// What the stb_image decoder says about its own failures.
//
// stb keeps the reason of the last failure in a thread-local pointer that it
// never clears, and some of its failure paths set none: read as it is, a
// failure could report an earlier failure's reason, or no text at all (a
// null pointer). Clear it right before each decoder call; after a failed
// call, stbFailureText() is that call's own reason.
#pragma once

#include <ctl.h>

namespace ctl {

// Forgets the reason of any earlier failure on this thread.
void stbFailureClear();
// The reason the last decoder call on this thread failed, or "unknown
// decoder error" when it gave none.
string stbFailureText();

} // namespace ctl
