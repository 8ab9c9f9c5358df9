// The MTL keywords both MTL readers act on, and the colour each K* line sets.
#pragma once

#include "VoModelLoaderText.h"

namespace Vo3d {

enum TE_mtlKey { K_mkey_other, K_mkey_newmtl, K_mkey_Ns, K_mkey_Ka, K_mkey_Kd, K_mkey_Ks, K_mkey_Ke, K_mkey_d, K_mkey_map_Kd };

inline TE_mtlKey mtlKeyOf(const TToken& t)
{
    switch (t.size()) {
    case 1:
        return *t.m_b == 'd' ? K_mkey_d : K_mkey_other;
    case 2:
        if (t.m_b[0] == 'N')
            return t.m_b[1] == 's' ? K_mkey_Ns : K_mkey_other;
        if (t.m_b[0] != 'K')
            return K_mkey_other;
        switch (t.m_b[1]) {
        case 'a': return K_mkey_Ka;
        case 'd': return K_mkey_Kd;
        case 's': return K_mkey_Ks;
        case 'e': return K_mkey_Ke;
        default: return K_mkey_other;
        }
    case 6:
        return t.is("newmtl", 6) ? K_mkey_newmtl : t.is("map_Kd", 6) ? K_mkey_map_Kd : K_mkey_other;
    default:
        return K_mkey_other;
    }
}

// The colour a K* keyword sets.
inline TColor* colorOf(TE_mtlKey key, VoMaterial& mat)
{
    switch (key) {
    case K_mkey_Ka: return &mat.m_amb;
    case K_mkey_Kd: return &mat.m_dfs;
    case K_mkey_Ks: return &mat.m_spc;
    case K_mkey_Ke: return &mat.m_ems;
    default: return nullptr;
    }
}

// The value lines both readers read alike: Ns and d (one number), Ka, Kd,
// Ks and Ke (three). Lines with too few numbers and other keys leave mat
// unchanged.
inline void readMtlValue(TE_mtlKey key, const char* p, const char* e, VoMaterial& mat)
{
    switch (key) {
    case K_mkey_Ns:
    case K_mkey_d:
        if (countLnTokens(p, e, 1) >= 1)
            scanArgFloat(p, e, key == K_mkey_Ns ? mat.m_shns : mat.m_topAlpha);
        break;
    case K_mkey_Ka:
    case K_mkey_Kd:
    case K_mkey_Ks:
    case K_mkey_Ke:
        if (countLnTokens(p, e, 3) >= 3)
            scanArgColor(p, e, *colorOf(key, mat));
        break;
    default:
        break;
    }
}

} // namespace Vo3d
