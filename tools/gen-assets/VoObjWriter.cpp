// OBJ and MTL text writer (see VoObjWriter.h).
#include "VoObjWriter.h"

#include <cmath>
#include <cstdio>

namespace voasset {

namespace {

const float K_pi = 3.14159265358979f;

// The buffer holds the widest finite float: -FLT_MAX takes a sign, 39 digits, the point and six
// decimals, 47 characters plus the terminator. The decimal point follows the C library's numeric
// locale.
std::string fmt6(float v)
{
    char b[48];
    std::snprintf(b, sizeof b, "%.6f", (double)v);
    return b;
}

std::string rgb(const float* c) { return fmt6(c[0]) + " " + fmt6(c[1]) + " " + fmt6(c[2]); }

} // namespace

void appendMtl(std::string& s, const TMtlDesc& m)
{
    // Ka is the same for each material, as TMtlDesc has no field for it.
    static const float ka[3] = {0.1f, 0.1f, 0.1f};
    s += "newmtl " + m.m_sName + "\n";
    s += "Ka " + rgb(ka) + "\n";
    s += "Kd " + rgb(m.m_kd) + "\n";
    s += "Ks " + rgb(m.m_ks) + "\n";
    s += "Ns " + fmt6(m.m_ns) + "\n";
    s += "d " + fmt6(m.m_d) + "\n";
    if (!m.m_sMapKd.empty())
        s += "map_Kd " + m.m_sMapKd + "\n";
    s += "\n";
}

// snprintf returns the length it needed, so len is a valid append size only while everything fits.
// Three numbers do: at most 48 characters each with the space, plus a two-letter key, make 146 of
// 160.
void CObjWriter::numbers(const char* sKey, const float* p, int n)
{
    char b[160];
    int len = std::snprintf(b, sizeof b, "%s", sKey);
    for (int i = 0; i < n; i++)
        len += std::snprintf(b + len, sizeof b - (size_t)len, " %.6f", (double)p[i]);
    m_s.append(b, (size_t)len);
    m_s += '\n';
}

// The counters have to grow with each element written, since the shapes take their index offsets
// from them.
void CObjWriter::vert(float x, float y, float z)
{
    const float p[3] = {x, y, z};
    numbers("v", p, 3);
    ++m_nV;
}

void CObjWriter::texCo(float s, float t)
{
    const float p[2] = {s, t};
    numbers("vt", p, 2);
    ++m_nT;
}

void CObjWriter::norm(float x, float y, float z)
{
    const float p[3] = {x, y, z};
    numbers("vn", p, 3);
    ++m_nN;
}

void CObjWriter::faceVTN(size_t v0, size_t t0, size_t n0, size_t v1, size_t t1, size_t n1, size_t v2, size_t t2,
                         size_t n2)
{
    char b[160];
    const int len = std::snprintf(b, sizeof b, "f %zu/%zu/%zu %zu/%zu/%zu %zu/%zu/%zu\n", v0, t0, n0, v1, t1, n1, v2,
                                  t2, n2);
    m_s.append(b, (size_t)len);
}

void CObjWriter::faceVN(size_t v0, size_t n0, size_t v1, size_t n1, size_t v2, size_t n2)
{
    char b[128];
    const int len = std::snprintf(b, sizeof b, "f %zu//%zu %zu//%zu %zu//%zu\n", v0, n0, v1, n1, v2, n2);
    m_s.append(b, (size_t)len);
}

void CObjWriter::torus(float R, float r, int nu, int nv, float cx, float cy, float cz)
{
    // Taken before the first vert(), and kept apart because the box adds no texture coordinates.
    // In the sample scene torus, box and pyramid leave 338 positions, 330 texture coordinates and
    // 336 normals, so the next shape's first corner is 339/331/337.
    const size_t v0 = m_nV, t0 = m_nT, n0 = m_nN;
    // (nu + 1) x (nv + 1) grid: the seam repeats so texture coordinates wrap.
    for (int i = 0; i <= nu; i++) {
        const float u = 2 * K_pi * (float)i / (float)nu;
        for (int j = 0; j <= nv; j++) {
            const float v = 2 * K_pi * (float)j / (float)nv;
            const float nx = std::cos(v) * std::cos(u), ny = std::sin(v), nz = std::cos(v) * std::sin(u);
            vert(cx + (R + r * std::cos(v)) * std::cos(u), cy + r * ny, cz + (R + r * std::cos(v)) * std::sin(u));
            texCo((float)i / (float)nu, (float)j / (float)nv);
            norm(nx, ny, nz);
        }
    }
    const size_t row = (size_t)nv + 1;
    for (size_t i = 0; i < (size_t)nu; i++) {
        for (size_t j = 0; j < (size_t)nv; j++) {
            // a and b are neighbours around the tube, c and d the same pair one step around y; the
            // + 1 makes them 1-based. With nv = 12 a row is 13 long, so i = 1, j = 0 gives 14, 15,
            // 27, 28.
            const size_t a = i * row + j + 1, b = a + 1, c = a + row, d = c + 1;
            faceVTN(v0 + a, t0 + a, n0 + a, v0 + b, t0 + b, n0 + b, v0 + d, t0 + d, n0 + d);
            faceVTN(v0 + a, t0 + a, n0 + a, v0 + d, t0 + d, n0 + d, v0 + c, t0 + c, n0 + c);
        }
    }
}

void CObjWriter::boxFlat(float h, float cx, float cy, float cz)
{
    const size_t v0 = m_nV, n0 = m_nN;
    // Bits 0, 1 and 2 of k choose the sign of x, y and z; corner 6 in the side table is k = 5, so
    // +x, -y, +z.
    for (int k = 0; k < 8; k++)
        vert(cx + (k & 1 ? h : -h), cy + (k & 2 ? h : -h), cz + (k & 4 ? h : -h));
    static const float normals[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    for (const auto& n : normals)
        norm(n[0], n[1], n[2]);
    // Corners (1-based) of each side, counter-clockwise seen from outside.
    static const size_t sides[6][4] = {{1, 5, 7, 3}, {2, 4, 8, 6}, {1, 2, 6, 5},
                                       {3, 7, 8, 4}, {1, 3, 4, 2}, {5, 6, 8, 7}};
    for (size_t s = 0; s < 6; s++) {
        const size_t* q = sides[s];
        const size_t n = n0 + s + 1;
        faceVN(v0 + q[0], n, v0 + q[1], n, v0 + q[2], n);
        faceVN(v0 + q[0], n, v0 + q[2], n, v0 + q[3], n);
    }
}

void CObjWriter::pyramid(float h, float ht, float cx, float cy, float cz)
{
    const size_t v0 = m_nV, t0 = m_nT, n0 = m_nN;
    vert(cx - h, cy, cz - h);
    vert(cx + h, cy, cz - h);
    vert(cx + h, cy, cz + h);
    vert(cx - h, cy, cz + h);
    vert(cx, cy + ht, cz);
    texCo(0, 0);
    texCo(1, 0);
    texCo(0.5f, 1);
    texCo(1, 1);
    texCo(0, 1);
    const float l = std::sqrt(ht * ht + h * h);
    // A side's normal is its slope turned by a right angle: h = 0.35 and ht = 0.7 give l = 0.783,
    // so a = 0.894 outwards and b = 0.447 upwards.
    const float a = ht / l, b = h / l;
    norm(0, b, -a); // side towards -z
    norm(a, b, 0);  // +x
    norm(0, b, a);  // +z
    norm(-a, b, 0); // -x
    norm(0, -1, 0); // base
    for (size_t s = 0; s < 4; s++) {
        // p and q are the ends of one base edge, wrapping from corner 4 to 1 at s = 3. q goes
        // first below so that the side is counter-clockwise seen from outside.
        const size_t p = v0 + s + 1, q = v0 + (s + 1) % 4 + 1, n = n0 + s + 1;
        faceVTN(q, t0 + 1, n, p, t0 + 2, n, v0 + 5, t0 + 3, n);
    }
    faceVTN(v0 + 1, t0 + 1, n0 + 5, v0 + 2, t0 + 2, n0 + 5, v0 + 3, t0 + 4, n0 + 5);
    faceVTN(v0 + 1, t0 + 1, n0 + 5, v0 + 3, t0 + 4, n0 + 5, v0 + 4, t0 + 5, n0 + 5);
}

} // namespace voasset
