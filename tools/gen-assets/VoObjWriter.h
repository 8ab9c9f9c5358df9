// Writes Wavefront OBJ and MTL text: objects made of generated surfaces,
// with positions, texture coordinates and normals written with six decimals.
// Used by the sample-asset generator and by the OBJ loading benchmark.
#pragma once

#include <cstddef>
#include <string>

namespace voasset {

struct TMtlDesc {
    std::string m_sName;
    float m_kd[3] = {0.8f, 0.8f, 0.8f};
    float m_ks[3] = {0.5f, 0.5f, 0.5f};
    float m_ns = 10.0f;
    float m_d = 1.0f;
    std::string m_sMapKd; // image file name; empty for none
};

// Appends the MTL text of one material to s.
void appendMtl(std::string& s, const TMtlDesc& m);

class CObjWriter {
public:
    // Appends to s, which should stay alive while the writer is used.
    explicit CObjWriter(std::string& s) : m_s(s) {}

    void line(const std::string& sLine) { m_s += sLine + "\n"; }
    void mtllib(const std::string& sFile) { line("mtllib " + sFile); }
    void object(const std::string& sName) { line("o " + sName); }
    void usemtl(const std::string& sName) { line("usemtl " + sName); }

    // A torus around the y axis through (cx, cy, cz): ring radius R, tube
    // radius r, nu x nv quads written as 2 nu nv triangles of "v/t/n"
    // corners, texture coordinates wrapping once around both ways.
    void torus(float R, float r, int nu, int nv, float cx, float cy, float cz);
    // An axis-aligned box of half size h centred at (cx, cy, cz) with one
    // normal per side and "v//n" corners (12 triangles, no texture
    // coordinates).
    void boxFlat(float h, float cx, float cy, float cz);
    // A square pyramid (base half size h, height ht, base centre at
    // (cx, cy, cz)) with texture coordinates and one normal per side:
    // "v/t/n" corners, 6 triangles.
    void pyramid(float h, float ht, float cx, float cy, float cz);

    size_t vertNum() const { return m_nV; }

private:
    void vert(float x, float y, float z);
    void texCo(float s, float t);
    void norm(float x, float y, float z);
    // A triangle of 1-based indices relative to the counts before the shape.
    void faceVTN(size_t v0, size_t t0, size_t n0, size_t v1, size_t t1, size_t n1, size_t v2, size_t t2, size_t n2);
    void faceVN(size_t v0, size_t n0, size_t v1, size_t n1, size_t v2, size_t n2);
    void numbers(const char* sKey, const float* p, int n);

    std::string& m_s;
    size_t m_nV = 0, m_nT = 0, m_nN = 0; // elements written so far
};

} // namespace voasset
