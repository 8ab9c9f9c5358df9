// Sub-meshes of triangles kept as 32-bit corner indices: the full OBJ
// reader's parts, a third of the size of TMeshData faces.
#pragma once

#include "Vo3d.h"

#include <cstdint>

namespace Vo3d {

struct TTri32 {
    struct TCorner {
        uint32_t m_vi; // position index
        uint32_t m_ti; // texture-coordinate index
        uint32_t m_ni; // normal index
    };
    TCorner m_c[3];
};

// Appends tris, whose indices name src's elements, to mesh as getSubMesh
// appends a run of src's faces: the elements they use, renumbered in order
// of first use.
void appendSubMesh(const VoMeshData& src, const std::vector<TTri32>& tris, TMeshData& mesh);

} // namespace Vo3d
