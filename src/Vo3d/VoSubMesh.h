// The full OBJ reader's parts: triangles kept as 32-bit corner indices
// into the whole file's arrays, a third of the size of TMeshData faces.
#pragma once

#include "Vo3d.h"

namespace Vo3d {

typedef TMeshTris::TTri TTri32;

} // namespace Vo3d
