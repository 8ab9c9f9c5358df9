// VoMaterial: a material record that applies itself to the render adapter.
#include <Vo3d.h>
#include <core/VoRenderEng.h>

namespace Vo3d {

VoMaterial::VoMaterial() {}

VoMaterial::VoMaterial(const TColor& c) { setColor(c, 0.4f, 0.1f); }

void VoMaterial::draw() const
{
    if (CRenderAdp* pAdp = VoRenderEng::getInstance()->getCurRenderAdpRaw())
        pAdp->applyMaterial(*this);
}

} // namespace Vo3d
