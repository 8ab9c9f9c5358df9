// What the glTF fuzz target runs on one input, shared with the test that
// replays the committed corpora: the reader on the bytes, then the checks
// of what it hands over.
#pragma once

#include "VoFuzzSupport.h"

#include "Vo3d/gltf/VoGltfRead.h"

namespace vofuzz {

// Every corner refers to an element, or to none of an array left empty
// (no texture coordinates: the device mesh gets zeros).
inline void checkGltfMesh(const TMeshData& m)
{
    for (const TMeshData::TFaceIdx& f : m.m_faces.getAry())
        for (int k = 0; k < 3; k++) {
            check(f.m_verts[k].m_vi < m.m_verts.size());
            check(m.m_texCords.size() == 0 || f.m_verts[k].m_ti < m.m_texCords.size());
            check(f.m_verts[k].m_ni < m.m_normals.size());
        }
}

inline bool inRange(size_t i, size_t n) { return i == gltf::K_none || i < n; }

// References in range, and the nodes under the roots a forest (each met once).
inline void checkGltfRead(const gltf::TGltfRead& r)
{
    for (const gltf::TMeshRead& m : r.m_meshes)
        for (const gltf::TPrimRead& p : m.m_prims) {
            check(inRange(p.m_material, r.m_mats.size()));
            checkGltfMesh(p.m_mesh);
            checkPacked(p.m_mesh);
        }
    for (const gltf::TMatRead& m : r.m_mats)
        check(inRange(m.m_texture, r.m_texs.size()));
    for (const gltf::TTexRead& t : r.m_texs)
        check(inRange(t.m_image, r.m_imgs.size()));
    for (const gltf::TNodeRead& n : r.m_nodes) {
        check(inRange(n.m_mesh, r.m_meshes.size()) && inRange(n.m_light, r.m_lights.size()));
        for (size_t c : n.m_children)
            check(c < r.m_nodes.size());
    }
    std::vector<size_t> todo(r.m_roots);
    size_t nMet = 0;
    while (!todo.empty()) {
        const size_t i = todo.back();
        todo.pop_back();
        check(i < r.m_nodes.size() && ++nMet <= r.m_nodes.size());
        todo.insert(todo.end(), r.m_nodes[i].m_children.begin(), r.m_nodes[i].m_children.end());
    }
}

// Any bytes as a glTF file lying in the data folder; a refusal names its
// fault. Meshes are capped at 8 MiB and pictures at 4 MiB for the whole
// file (each about a quarter of a second of work here): a few bytes of
// JSON can ask for the 1 GiB each that the reader allows, and filling that
// per input would leave the fuzzer little time for anything else.
inline void runGltf(const uint8_t* pData, size_t n)
{
    gltf::TGltfRead r;
    gltf::TFault fault;
    gltf::TReadCfg cfg;
    cfg.m_maxMeshBytes = 8u << 20;
    cfg.m_maxImageBytes = 4u << 20;
    if (gltf::readGltfBytes(std::vector<unsigned char>(pData, pData + n), VOFUZZ_DATA_DIR "input.gltf", cfg, r,
                            fault))
        checkGltfRead(r);
    else
        check(fault.isSet());
}

} // namespace vofuzz
