// Compressed PVR textures: recognised by their file extension and refused.
#include "core/VoRenderAdpStd.h"

namespace Vo3d {

// PVR loading is not supported; the caller logs the failure.
bool CTexAdpStd::loadFilePVR(const string&) { return false; }

// Nothing is uploaded for compressed levels.
bool CTexAdpStd::putIntoGL_Compressed(const TMipMapData&) { return false; }

} // namespace Vo3d
