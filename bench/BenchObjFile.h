// The generated OBJ file of the loading benchmarks: 74 tori, 752,104 "v/t/n"
// triangles, about 80 MB, "v", "vt" and "vn" lines with six decimals, each
// torus its own object with one of nMtl materials (mat_0, mat_1, ...).
#pragma once

#include "VoObjWriter.h"

#include <string>

namespace vobench {

const int K_objNum = 74;

inline std::string makeObjText(const std::string& sMtlName, int nMtl)
{
    std::string s;
    s.reserve(96u << 20);
    voasset::CObjWriter w(s);
    w.line("# VoEng OBJ loading benchmark");
    w.mtllib(sMtlName);
    unsigned seed = 12345;
    for (int k = 0; k < K_objNum; k++) {
        seed = seed * 1103515245u + 12345u;
        const int trians = 4000 + (int)((seed >> 8) % 12201); // 4,000 .. 16,200
        const int nv = 40 + (int)((seed >> 4) % 61);
        const int nu = trians / (2 * nv);
        w.object("part_" + std::to_string(k));
        w.usemtl("mat_" + std::to_string(k % nMtl));
        w.torus(1.0f + 0.1f * (float)(k % 7), 0.3f, nu, nv, (float)(k % 8) * 3.0f, (float)(k / 8) * 3.0f, 0.0f);
    }
    return s;
}

} // namespace vobench
