// VoLight: one light's parameters; its position places it and its
// orientation, applied to the front vector (0, 0, -1), aims it.
#include "VoFinite.h"

#include <Vo3d.h>

#include <cmath>

namespace Vo3d {

namespace {
const TVec3 K_vecFront(0.0f, 0.0f, -1.0f);
} // namespace

VoLight::VoLight() : VoLight(0) {}

VoLight::VoLight(int lightId) : K_dfltPointAt(-1.0f, -1.0f, -1.0f), m_lightId(lightId) { onInit(); }

void VoLight::onInit() { pointAt(K_dfltPointAt); }

TVec3 VoLight::getDir() const { return m_quat * K_vecFront; }

// A target at the light's own position (or one that is not finite) gives no
// direction: the light then keeps its orientation, so no NaN reaches the
// shader. Targets straight ahead or behind use quatFromVecs' choices.
void VoLight::pointAt(const TVec3& pos)
{
    TVec3 d = pos - getPos();
    float len = glm::length(d);
    if (!(len > 0.0f) || !std::isfinite(len))
        return;
    TQuat q = quatFromVecs(K_vecFront, d / len);
    if (isFinite(q))
        setQuat(q);
}

void VoLight::setSpotPara(float Kd2, float coneAngle, float cutOff)
{
    m_para.m_isPara = false;
    m_para.m_Kd2 = Kd2;
    m_para.m_cosConeAngle = std::cos(ctl::deg2rad(coneAngle));
    m_para.m_cosCutOff = std::cos(ctl::deg2rad(cutOff));
}

void VoLight::setLightColor(const TColor& c) { m_para.m_mat.setColor(c, 1.0f, 1.0f); }

} // namespace Vo3d
