// glTF metallic-roughness materials mapped onto the engine's lighting.
#include "VoGltfMaterial.h"

#include <algorithm>

namespace Vo3d {
namespace gltf {

namespace {

// The Blinn-Phong exponent whose highlight is about as wide as the
// microfacet lobe of that roughness (alpha = roughness^2, n = 2 / alpha^2 - 2).
float shininessOf(float roughness)
{
    const float r2 = roughness * roughness;
    const float n = 2.0f / std::max(r2 * r2, 0.001f) - 2.0f;
    return std::min(std::max(n, 1.0f), 256.0f);
}

float alphaOf(const TMaterialDef& def)
{
    switch (def.m_alphaMode) {
    case TE_alpha::Opaque: return 1.0f;
    case TE_alpha::Mask: return def.m_baseColor.a >= def.m_alphaCutoff ? 1.0f : 0.0f;
    case TE_alpha::Blend: return def.m_baseColor.a;
    }
    return 1.0f;
}

} // namespace

TMaterial engineMaterial(const TMaterialDef& def)
{
    TMaterial mat;
    const TVec3 base(def.m_baseColor);
    const TVec3 ems = def.m_emissive * def.m_emissiveStrength;
    if (def.m_isUnlit) {
        mat.m_amb = mat.m_dfs = mat.m_spc = TColor(0.0f, 0.0f, 0.0f, 1.0f);
        mat.m_ems = TColor(base, 1.0f);
    } else {
        const TVec3 dfs = base * (1.0f - def.m_metallic);
        mat.m_dfs = TColor(dfs, 1.0f);
        // Metals have no diffuse colour; without an environment to reflect
        // they would draw black, so the ambient term keeps the base colour.
        mat.m_amb = TColor(base, 1.0f);
        mat.m_spc = TColor(glm::mix(TVec3(0.04f), base, def.m_metallic), 1.0f);
        mat.m_ems = TColor(ems, 1.0f);
    }
    mat.m_shns = shininessOf(def.m_roughness);
    mat.m_topAlpha = alphaOf(def);
    return mat;
}

TMaterialDef defaultMaterialDef()
{
    TMaterialDef def;
    def.m_metallic = 0.0f;
    return def;
}

} // namespace gltf
} // namespace Vo3d
