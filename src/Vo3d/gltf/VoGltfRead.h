// What reading a glTF file gives, before any device object exists: one
// triangle mesh per drawable primitive, engine materials, decoded pictures
// and the node tree of the scene. VoGltf::build() turns it into objects.
#pragma once

#include "VoGltfAnimRead.h"

#include <memory>

namespace Vo3d {
namespace gltf {

struct TPrimRead {
    TMeshData m_mesh;
    TDeformRead m_deform; // how its vertices move (skin, morph targets)
    size_t m_material = K_none; // index into TGltfRead::m_mats; none: default material
};

struct TMeshRead {
    string m_sName;
    std::vector<TPrimRead> m_prims; // drawable primitives only
    // Box of the corners of its triangles (meshBounds); none without triangles.
    TVec3 m_boxMin = TVec3(0.0f), m_boxMax = TVec3(0.0f);
    bool m_hasBox = false;
};

struct TMatRead {
    string m_sName;
    TMaterial m_mat;
    size_t m_texture = K_none; // index into TGltfRead::m_texs; none: no texture
};

struct TTexRead {
    size_t m_image = K_none; // index into TGltfRead::m_imgs; none: draws white
    uint32_t m_wrapS = K_repeat;
    uint32_t m_wrapT = K_repeat;
};

struct TImgRead {
    string m_sName;               // the file (URI) or "<name or images[i]>" for embedded pictures
    std::unique_ptr<VoImg> m_pImg; // null: the picture did not decode (logged)
};

struct TNodeRead {
    string m_sName;
    TVec3 m_pos = TVec3(0.0f);
    TQuat m_quat = TQuat(1.0f, 0.0f, 0.0f, 0.0f);
    TVec3 m_scale = TVec3(1.0f);
    size_t m_mesh = K_none;  // index into TGltfRead::m_meshes
    size_t m_light = K_none; // index into TGltfRead::m_lights
    size_t m_skin = K_none;  // index into TGltfRead::m_skins
    std::vector<float> m_weights; // morph weights at rest (the node's, else the mesh's, else zeros)
    std::vector<size_t> m_children;
};

struct TGltfRead {
    string m_sName; // the file name without its folder
    std::vector<TMeshRead> m_meshes;
    std::vector<TMatRead> m_mats;
    std::vector<TTexRead> m_texs;
    std::vector<TImgRead> m_imgs;
    std::vector<TNodeRead> m_nodes;
    std::vector<size_t> m_roots; // the scene's root nodes
    std::vector<TLightDef> m_lights;
    std::vector<TCameraDef> m_cameras;
    std::vector<TSkinRead> m_skins;
    std::vector<TAnimRead> m_anims;
    // World-space bounds of the scene's meshes (every node transform
    // applied to each mesh's own box); m_hasBounds false when it has none.
    TVec3 m_boundsMin = TVec3(0.0f), m_boundsMax = TVec3(0.0f);
    bool m_hasBounds = false;
};

struct TReadCfg {
    int m_threads = 1; // 2 or more: pictures decode on m_threads - 1 threads beside the geometry
    // The most bytes the meshes in use and the animations may take together while they are
    // read (their arrays, worked out from the accessors' counts before any
    // is read): a file asking for more is refused.
    uint64_t m_maxMeshBytes = uint64_t(1) << 30;
    // The most bytes of RGBA the pictures may take together: those past it
    // are left out (logged; they draw white).
    uint64_t m_maxImageBytes = uint64_t(1) << 30;
};

// Reads sFile (.gltf or .glb, told apart by content), its buffers and
// pictures. False with the first fault (out then holds nothing usable).
bool readGltf(const string& sFile, const TReadCfg& cfg, TGltfRead& out, TFault& fault);
// The same for the file's content already in memory (files it names are
// still looked up beside sFile).
bool readGltfBytes(std::vector<unsigned char>&& bytes, const string& sFile, const TReadCfg& cfg, TGltfRead& out,
                   TFault& fault);

} // namespace gltf
} // namespace Vo3d
