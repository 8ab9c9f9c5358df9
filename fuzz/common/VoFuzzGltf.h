// What the glTF fuzz target runs on one input, shared with the test that
// replays the committed corpora: the reader on the bytes, then the checks
// of what it hands over.
#pragma once

#include "VoFuzzSupport.h"

#include "Vo3d/gltf/VoGltfAnimSample.h"
#include "Vo3d/gltf/VoGltfDeform.h"
#include "Vo3d/gltf/VoGltfRead.h"

#include <cmath>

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

// Every channel's sampler gives finite values at and past its ends.
inline void checkGltfAnims(const gltf::TGltfRead& r)
{
    for (const gltf::TAnimRead& a : r.m_anims)
        for (const gltf::TChannelRead& ch : a.m_channels) {
            check(ch.m_sampler < a.m_samplers.size() && ch.m_node < r.m_nodes.size());
            const gltf::TSamplerRead& s = a.m_samplers[ch.m_sampler];
            std::vector<float> v(s.m_width + 4);
            for (float t : {-1.0f, 0.0f, a.m_duration * 0.37f, a.m_duration, a.m_duration + 1.0f}) {
                gltf::sampleAt(s, t, ch.m_path == gltf::TE_path::Rotation, v.data());
                for (float x : v)
                    check(std::isfinite(x));
            }
        }
}

// Each node's moving primitives moved as its player moves them (its skin's
// joints as identities, every morph weight 1).
inline void checkGltfDeform(const gltf::TGltfRead& r)
{
    for (const gltf::TNodeRead& n : r.m_nodes) {
        if (n.m_mesh == gltf::K_none)
            continue;
        check(n.m_skin == gltf::K_none || n.m_skin < r.m_skins.size());
        const std::vector<TMat4> joints(n.m_skin != gltf::K_none ? r.m_skins[n.m_skin].m_joints.size() : 0,
                                        TMat4(1.0f));
        for (const gltf::TPrimRead& p : r.m_meshes[n.m_mesh].m_prims) {
            if (!p.m_deform.isMorphed() && !(p.m_deform.isSkinned() && n.m_skin != gltf::K_none))
                continue;
            gltf::CDeformer d(gltf::makeDeformSource(p.m_mesh, gltf::TDeformRead(p.m_deform)));
            d.run(std::vector<float>(n.m_weights.size(), 1.0f), joints);
            check(d.pos().size() == d.rest().m_pos.size() && d.norm().size() == d.pos().size());
            for (uint32_t i : d.rest().m_idx)
                check(i < d.pos().size());
        }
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
                            fault)) {
        checkGltfRead(r);
        checkGltfAnims(r);
        checkGltfDeform(r);
    }
    else
        check(fault.isSet());
}

} // namespace vofuzz
