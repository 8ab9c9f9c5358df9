// The error lines every image reader and writer logs.
#pragma once

#include <ctl.h>

namespace ctl {

inline void logImgLoadErr(const string& sWhy) { logErr("Load VoImg Failed: --" + sWhy); }
inline void logImgSaveErr(const string& sWhy) { logErr("Save VoImg Failed: --" + sWhy); }

} // namespace ctl
