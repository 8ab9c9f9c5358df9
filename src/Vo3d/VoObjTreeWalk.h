// Internal: the depth-first object tree walk shared by VoCamera and VoScene.
#pragma once

#include <Vo3d.h>

namespace Vo3d {

// Pre-order walk: for each node, sends model (parent x local), view and
// projection matrices to the current render adapter, then draws the node,
// then its children in insertion order. Draws nothing without an adapter.
void drawObjTreeWith(const TMat4& matProj, const TMat4& matView, const VoObject& obj,
                     const TMat4& matModelParent);

} // namespace Vo3d
