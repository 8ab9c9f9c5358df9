// The render records that cross the render adapter interface.
#include "VoRenderAdp.h"

namespace Vo3d {

// Only the four colours, the shininess and the top alpha are set here; the other constructor
// builds on these values.
TMaterial::TMaterial()
    : m_amb(0.9f, 0.9f, 0.9f, 1.0f), m_dfs(0.9f, 0.9f, 0.9f, 1.0f), m_spc(0.5f, 0.5f, 0.5f, 1.0f),
      m_ems(0.0f, 0.0f, 0.0f, 1.0f), m_shns(10.0f), m_topAlpha(1.0f)
{
}

TMaterial::TMaterial(const TColor& c, float spcWeight, float ambWeight) : TMaterial()
{
    // Delegation has already run, so emission, shininess and top alpha keep their defaults:
    // setColor() writes just the other three.
    setColor(c, spcWeight, ambWeight);
}

void TMaterial::setColor(const TColor& c, float spcWeight, float ambWeight)
{
    m_amb = c * ambWeight;
    m_dfs = c;
    m_spc = c * spcWeight;
}

// No angle has a cosine of -2, so both cone values start outside the range a real cone can give.
TLight::TLight()
    : m_mat(TColor(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0.1f), m_isPara(true), m_cosConeAngle(-2.0f),
      m_cosCutOff(-2.0f), m_Kd2(0.0f)
{
}

Sp<CRenderAdp::CMeshAdp> CRenderAdp::createMeshAdpTris(const TMeshTris& tris) const
{
    TMeshData compact;
    compact.m_sName = tris.m_sName;
    tris.toMeshData(compact);
    return createMeshAdp(compact);
}

TFogPara::TFogPara() : m_start(0.0f), m_K_linear(0.0f), m_K_exp(0.0f), m_color(0.7f, 0.7f, 0.7f, 1.0f) {}

} // namespace Vo3d
