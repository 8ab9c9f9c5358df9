// The generated glTF files of the loading benchmarks, written once into a
// folder (kept there: delete a file to have it written again):
//   gltfload_560k.glb: 6 meshes, 560,096 triangles (two tori with U32
//     indices, four spheres with U16 indices; half of the meshes in one
//     interleaved buffer view of stride 32, half tightly packed), 8 nodes
//     (two spheres drawn twice) under one root, 4 materials each with a
//     2048 x 2048 base colour picture in a buffer view: two PNG (RGBA), two
//     JPEG (RGB, quality 90), smooth gradients, a checker and rings (no
//     noise, so they compress as real pictures do);
//   gltfload_datauri.gltf: 2 tori (240,000 triangles, U16 indices), about
//     7 MB, the buffer in a base64 data URI, one 256 x 256 PNG picture in a
//     data URI of its own;
//   gltfload_10k.gltf (+ gltfload_10k.bin): 100 parents of 100 children
//     each (10,100 nodes, every one named, with translation, rotation and
//     scale) sharing 3 small meshes (cube, sphere, grid), 3 plain materials.
// Needs stb_image_write's implementation in the program (StbWrite.cpp).
#pragma once

#include "VoGltfWriter.h"
#include "VoMeshShapes.h"

#include <ctl.h>
#include <stb/stb_image_write.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace vobench {

const char* const K_gltfFileBig = "gltfload_560k.glb";
const char* const K_gltfFileDataUri = "gltfload_datauri.gltf";
const char* const K_gltfFileNodes = "gltfload_10k.gltf";
const char* const K_gltfFileNodesBin = "gltfload_10k.bin";
const int K_gltfTexSide = 2048;
const int K_gltfTexNum = 4;
const int K_gltfParents = 100, K_gltfChildren = 100;

inline bool gltfFileExists(const std::string& sFile)
{
    struct stat st;
    return ::stat(sFile.c_str(), &st) == 0 && st.st_size > 0;
}

inline bool gltfWriteBytes(const std::string& sFile, const void* p, size_t n)
{
    std::ofstream f(sFile, std::ios::binary | std::ios::trunc);
    f.write(static_cast<const char*>(p), (std::streamsize)n);
    return (bool)f;
}

// A side x side picture of comps (3 or 4) channels: a horizontal and a
// diagonal gradient, a checker of 64-pixel cells and rings around a centre
// that moves with k. Integer arithmetic only where it decides a byte's value
// but the rings (smooth anyway).
inline std::vector<uint8_t> gltfTexPixels(int k, int side, int comps)
{
    std::vector<uint8_t> px((size_t)side * (size_t)side * (size_t)comps);
    const double cx = side * (0.3 + 0.1 * k), cy = side * (0.6 - 0.1 * k);
    for (int y = 0; y < side; y++) {
        for (int x = 0; x < side; x++) {
            uint8_t* p = &px[((size_t)y * (size_t)side + (size_t)x) * (size_t)comps];
            const bool isDark = ((x >> 6) + (y >> 6) + k) % 2 != 0;
            const double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
            p[0] = (uint8_t)(x * 255 / side);
            p[1] = (uint8_t)((isDark ? 40 : 150) + (int)(50.0 + 50.0 * std::sin(d * 0.05)));
            p[2] = (uint8_t)((x + y + 40 * k) * 255 / (2 * side + 160));
            if (comps == 4)
                p[3] = 255;
        }
    }
    return px;
}

inline void gltfAppendBytes(void* pCtx, void* pData, int n)
{
    auto* pOut = static_cast<std::vector<uint8_t>*>(pCtx);
    const uint8_t* p = static_cast<const uint8_t*>(pData);
    pOut->insert(pOut->end(), p, p + n);
}

// PNG (RGBA) or JPEG (RGB) bytes of picture k.
inline std::vector<uint8_t> gltfTexFile(int k, int side, bool isPng)
{
    std::vector<uint8_t> out;
    const int comps = isPng ? 4 : 3;
    const std::vector<uint8_t> px = gltfTexPixels(k, side, comps);
    const int isOK = isPng ? stbi_write_png_to_func(gltfAppendBytes, &out, side, side, comps, px.data(), side * comps)
                           : stbi_write_jpg_to_func(gltfAppendBytes, &out, side, side, comps, px.data(), 90);
    if (!isOK)
        out.clear();
    return out;
}

// The shape as one primitive whose position, normal and texture coordinate
// interleave in one buffer view of stride 32 (offsets 0, 12, 24).
inline int gltfAddInterleavedMesh(voasset::CGltfWriter& w, const std::string& sName, const voasset::TShape& s,
                                  int material)
{
    using namespace voasset;
    const size_t nv = s.vertCount();
    std::vector<float> v;
    v.reserve(nv * 8);
    TAccessor pos;
    pos.m_min.assign(3, 1e30);
    pos.m_max.assign(3, -1e30);
    for (size_t i = 0; i < nv; i++) {
        for (size_t k = 0; k < 3; k++) {
            const float c = s.m_pos[3 * i + k];
            pos.m_min[k] = std::min(pos.m_min[k], (double)c);
            pos.m_max[k] = std::max(pos.m_max[k], (double)c);
            v.push_back(c);
        }
        v.insert(v.end(), s.m_norm.begin() + (std::ptrdiff_t)(3 * i), s.m_norm.begin() + (std::ptrdiff_t)(3 * i + 3));
        v.insert(v.end(), s.m_uv.begin() + (std::ptrdiff_t)(2 * i), s.m_uv.begin() + (std::ptrdiff_t)(2 * i + 2));
    }
    const int view = w.addBufferView(v.data(), v.size() * sizeof(float), 32, ETarget::Vertices);
    pos.m_view = view;
    pos.m_count = nv;
    pos.m_type = EType::Vec3;
    TAccessor norm = pos;
    norm.m_byteOffset = 12;
    norm.m_min.clear();
    norm.m_max.clear();
    TAccessor uv = norm;
    uv.m_byteOffset = 24;
    uv.m_type = EType::Vec2;
    TPrimitive p;
    p.m_attributes["POSITION"] = w.addAccessor(pos);
    p.m_attributes["NORMAL"] = w.addAccessor(norm);
    p.m_attributes["TEXCOORD_0"] = w.addAccessor(uv);
    p.m_indices = w.addIndices(s.m_idx, nv <= 65535 ? EComp::U16 : EComp::U32);
    p.m_material = material;
    return w.addMesh(sName, {p});
}

inline voasset::TNode gltfMeshNode(const std::string& sName, int mesh, float x, float z)
{
    voasset::TNode n;
    n.m_sName = sName;
    n.m_mesh = mesh;
    n.m_t = {{x, 0.0f, z}};
    return n;
}

// (a) The large textured GLB.
inline bool gltfWriteBig(const std::string& sFile)
{
    using namespace voasset;
    CGltfWriter w;
    const int sampler = w.addSampler(K_gltfRepeat, K_gltfRepeat, K_gltfLinear, K_gltfLinear);
    std::vector<int> mats;
    for (int k = 0; k < K_gltfTexNum; k++) {
        const bool isPng = k % 2 == 0;
        const std::vector<uint8_t> bytes = gltfTexFile(k, K_gltfTexSide, isPng);
        if (bytes.empty())
            return false;
        TMaterial m;
        m.m_sName = "mat_" + std::to_string(k);
        m.m_metallic = 0;
        m.m_baseColorTex.m_texture = w.addTexture(sampler, w.addImageView(bytes, isPng ? "image/png" : "image/jpeg"));
        mats.push_back(w.addMaterial(m));
    }
    // 501 x 151 vertices: past the U16 range.
    const TShape torus = torusShape(2.0f, 0.5f, 500, 150);
    // 257 x 129 vertices: U16 indices.
    const TShape sphere = sphereShape(1.0f, 256, 128);
    const int meshes[6] = {addShapeMesh(w, "torus_packed", torus, mats[0]),
                           gltfAddInterleavedMesh(w, "torus_interleaved", torus, mats[1]),
                           addShapeMesh(w, "sphere_packed_0", sphere, mats[2]),
                           gltfAddInterleavedMesh(w, "sphere_interleaved_0", sphere, mats[3]),
                           addShapeMesh(w, "sphere_packed_1", sphere, mats[0]),
                           gltfAddInterleavedMesh(w, "sphere_interleaved_1", sphere, mats[1])};
    TNode root;
    root.m_sName = "root";
    for (int i = 0; i < 6; i++)
        root.m_children.push_back(w.addNode(gltfMeshNode("node_" + std::to_string(i), meshes[i], 6.0f * (float)i, 0.0f)));
    for (int i = 2; i < 4; i++)
        root.m_children.push_back(
            w.addNode(gltfMeshNode("node_again_" + std::to_string(i), meshes[i], 6.0f * (float)i, 6.0f)));
    w.setDefaultScene(w.addScene("scene", {w.addNode(root)}));
    const std::vector<uint8_t> glb = w.toGlb();
    return gltfWriteBytes(sFile, glb.data(), glb.size());
}

// (b) Geometry in a base64 data URI, with a small picture.
inline bool gltfWriteDataUri(const std::string& sFile)
{
    using namespace voasset;
    CGltfWriter w;
    const std::vector<uint8_t> png = gltfTexFile(0, 256, true);
    if (png.empty())
        return false;
    TMaterial pic;
    pic.m_sName = "picture";
    pic.m_baseColorTex.m_texture = w.addTexture(w.addSampler(), w.addImageDataUri(png, "image/png"));
    TMaterial plain;
    plain.m_sName = "plain";
    plain.m_baseColor[1] = 0.5f;
    const int m0 = addShapeMesh(w, "torus_0", torusShape(2.0f, 0.5f, 400, 150), w.addMaterial(pic));
    const int m1 = addShapeMesh(w, "torus_1", torusShape(1.0f, 0.4f, 300, 200), w.addMaterial(plain));
    w.setDefaultScene(w.addScene("scene", {w.addNode(gltfMeshNode("a", m0, 0, 0)), w.addNode(gltfMeshNode("b", m1, 5, 0))}));
    return ctl::s2file(sFile, w.toGltf(EBufferMode::DataUri));
}

// (c) Many nodes sharing a few meshes; the buffer in a file of its own.
inline bool gltfWriteNodes(const std::string& sFile, const std::string& sBinFile, const std::string& sBinUri)
{
    using namespace voasset;
    CGltfWriter w;
    int meshes[3];
    const TShape shapes[3] = {cubeShape(0.2f), sphereShape(0.2f, 16, 8), gridShape(0.4f, 0.4f, 4, 4)};
    for (int i = 0; i < 3; i++) {
        TMaterial m;
        m.m_sName = "plain_" + std::to_string(i);
        m.m_baseColor[i] = 0.3f;
        meshes[i] = addShapeMesh(w, "shape_" + std::to_string(i), shapes[i], w.addMaterial(m));
    }
    std::vector<int> roots;
    for (int p = 0; p < K_gltfParents; p++) {
        TNode parent;
        parent.m_sName = "p" + std::to_string(p);
        parent.m_t = {{(float)(p % 10) * 12.0f, 0.0f, (float)(p / 10) * 12.0f}};
        parent.m_s = {{1.0f, 1.0f + 0.01f * (float)p, 1.0f}};
        for (int c = 0; c < K_gltfChildren; c++) {
            TNode child;
            child.m_sName = parent.m_sName + "_c" + std::to_string(c);
            child.m_mesh = meshes[(p + c) % 3];
            child.m_t = {{(float)(c % 10), 0.5f * (float)(c % 3), (float)(c / 10)}};
            const float a = 0.05f * (float)c; // half the angle about +y
            child.m_r = {{0.0f, std::sin(a), 0.0f, std::cos(a)}};
            child.m_s = {{0.5f + 0.005f * (float)c, 0.5f + 0.005f * (float)c, 0.5f + 0.005f * (float)c}};
            parent.m_children.push_back(w.addNode(child));
        }
        roots.push_back(w.addNode(parent));
    }
    w.setDefaultScene(w.addScene("scene", roots));
    return gltfWriteBytes(sBinFile, w.binBytes().data(), w.binBytes().size()) &&
           ctl::s2file(sFile, w.toGltf(EBufferMode::File, sBinUri));
}

// Writes the files of the folder sDir (ending in '/') that are not there yet.
inline bool gltfPrepareFiles(const std::string& sDir)
{
    return (gltfFileExists(sDir + K_gltfFileBig) || gltfWriteBig(sDir + K_gltfFileBig)) &&
           (gltfFileExists(sDir + K_gltfFileDataUri) || gltfWriteDataUri(sDir + K_gltfFileDataUri)) &&
           (gltfFileExists(sDir + K_gltfFileNodes) ||
            gltfWriteNodes(sDir + K_gltfFileNodes, sDir + K_gltfFileNodesBin, K_gltfFileNodesBin));
}

} // namespace vobench
