// Scanning OBJ lines (see VoObjLineScan.h).
#include "VoObjLineScan.h"

namespace Vo3d {

namespace {

// Sorts OBJ lines by keyword and reads the plainest ones straight into arrays. readLineKey cuts
// off the first token, lineKeyOf classifies it by length before comparing text, and the rest of
// the line suits scanPlainElem or scanPlainTriangle. Those two accept a strict form and return
// false otherwise, leaving the line to the caller.
TE_lineKey lineKeyOf(const TToken& t)
{
    switch (t.size()) {
    case 1:
        switch (*t.m_b) {
        case 'v': return K_lkey_v;
        case 'f': return K_lkey_f;
        case 'o': return K_lkey_o;
        case 's': return K_lkey_s;
        case 'l':
        case 'p': return K_lkey_lp;
        default: return K_lkey_other;
        }
    case 2:
        return t.is("vt", 2) ? K_lkey_vt : t.is("vn", 2) ? K_lkey_vn : K_lkey_other;
    case 6:
        return t.is("mtllib", 6) ? K_lkey_mtllib : t.is("usemtl", 6) ? K_lkey_usemtl : K_lkey_other;
    default:
        return K_lkey_other;
    }
}

// One "v/t/n" corner of indices from 1 up to counts[], at p, ending at a
// separator or at e; p moves past it.
bool scanPlainCorner(const char*& p, const char* e, const size_t counts[3], TTri32::TCorner& c)
{
    uint32_t* const idx[3] = {&c.m_vi, &c.m_ti, &c.m_ni};
    for (size_t j = 0; j < 3; j++) {
        size_t i = 0;
        // An index of 2147483648 still passes, since it is stored as 2147483647 and leaves the top
        // bit clear.
        if (!numScanPlainIndex(p, e, i) || i == 0 || i > counts[j] || i > K_fullIdxEnd)
            return false;
        *idx[j] = (uint32_t)(i - 1);
        // Both slashes are required, so "3" and "3//5" fail here or at the next index.
        if (j < 2 && (p == e || *p++ != '/'))
            return false;
    }
    return p == e || isLnSep(*p);
}

} // namespace

TE_lineKey readLineKey(const char*& p, const char* e, TToken& cmd)
{
    if (p == e || *p == '#')
        return K_lkey_blank;
    cmd = nextLnToken(p, e);
    return cmd.isEmpty() ? K_lkey_blank : lineKeyOf(cmd);
}

bool looksUtf16(const char* p, const char* e)
{
    if (e - p < 2)
        return false;
    const unsigned char a = (unsigned char)p[0], b = (unsigned char)p[1];
    // Without a mark, exactly one zero byte decides: "v" as 76 00 counts, 00 00 does not.
    return (a == 0xFF && b == 0xFE) || (a == 0xFE && b == 0xFF) || (a == 0) != (b == 0);
}

bool scanPlainElem(TE_lineKey key, const char* p, const char* e, TMeshData& m)
{
    if (key == K_lkey_vt) {
        TVec2 t(0.0f);
        if (scanPlainVec<2>(p, e, &t.x) != e)
            return false;
        // Flips t, so 0.25 is stored as 0.75.
        t.y = 1.0f - t.y;
        m.m_texCords.getAry().push_back(t);
        return true;
    }
    TVec3 v(0.0f);
    if (scanPlainVec<3>(p, e, &v.x) != e)
        return false;
    (key == K_lkey_v ? m.m_verts : m.m_normals).getAry().push_back(v);
    return true;
}

bool scanPlainTriangle(const char* p, const char* e, const size_t counts[3], TTri32& f)
{
    for (size_t k = 0; k < 3; k++) {
        // At least one blank must precede each corner. On failure f may already hold some corners,
        // so its contents count only after true.
        const char* q = skipBlank(p, e);
        if (q == p || !scanPlainCorner(q, e, counts, f.m_c[k]))
            return false;
        p = q;
    }
    return skipBlank(p, e) == e;
}

} // namespace Vo3d
