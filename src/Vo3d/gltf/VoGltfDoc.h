// The parts of a glTF 2.0 document the engine reads, as plain records.
// VoGltfParse fills them from the JSON and checks every reference between
// them (an index names an existing item) and every number for its type and
// range; offsets and lengths against the bytes are checked where the bytes
// are read (VoGltfAccessor, VoGltfBuffers). Nothing here calls GL.
#pragma once

#include "VoRenderAdp.h"

#include <cstdint>
#include <vector>

namespace Vo3d {
namespace gltf {

// An index that refers to nothing (an optional reference left out).
constexpr size_t K_none = SIZE_MAX;

// Component types of accessors (the GL enums the format uses).
enum TE_comp : uint32_t {
    K_i8 = 5120,
    K_u8 = 5121,
    K_i16 = 5122,
    K_u16 = 5123,
    K_u32 = 5125,
    K_f32 = 5126,
};
// Primitive modes.
enum TE_mode : uint32_t { K_points = 0, K_lines, K_lineLoop, K_lineStrip, K_triangles, K_triStrip, K_triFan };
// Sampler wrap modes.
enum TE_wrap : uint32_t { K_clamp = 33071, K_mirror = 33648, K_repeat = 10497 };

struct TBuffer {
    bool m_hasUri = false;
    string m_sUri;
    uint64_t m_byteLength = 0;
};

struct TBufferView {
    size_t m_buffer = 0;
    uint64_t m_byteOffset = 0;
    uint64_t m_byteLength = 0;
    uint32_t m_byteStride = 0; // 0: elements tightly packed
};

struct TSparse {
    uint64_t m_count = 0;
    size_t m_idxView = 0;
    uint64_t m_idxOffset = 0;
    uint32_t m_idxComp = K_u32; // K_u8, K_u16 or K_u32
    size_t m_valView = 0;
    uint64_t m_valOffset = 0;
};

struct TAccessor {
    size_t m_bufferView = K_none; // none: zeros (sparse values may follow)
    uint64_t m_byteOffset = 0;
    uint32_t m_comp = K_f32;
    bool m_isNormalized = false;
    uint64_t m_count = 0;
    uint32_t m_nComp = 1; // SCALAR 1, VEC2 2, VEC3 3, VEC4 4, MAT2 4, MAT3 9, MAT4 16
    bool m_isMatrix = false;
    bool m_hasSparse = false;
    TSparse m_sparse;
};

struct TAttribute {
    string m_sName; // "POSITION", "NORMAL", "TEXCOORD_0", ...
    size_t m_accessor = 0;
};

// A morph target: displacements of positions and normals (K_none: that
// attribute is not moved).
struct TMorphTarget {
    size_t m_pos = K_none;
    size_t m_norm = K_none;
};

struct TPrimitive {
    std::vector<TAttribute> m_attribs;
    std::vector<TMorphTarget> m_targets;
    size_t m_indices = K_none;
    size_t m_material = K_none;
    uint32_t m_mode = K_triangles;

    // The accessor of attribute sName; K_none when the primitive has none.
    size_t attrib(const string& sName) const
    {
        for (const TAttribute& a : m_attribs)
            if (a.m_sName == sName)
                return a.m_accessor;
        return K_none;
    }
};

struct TMesh {
    string m_sName;
    std::vector<TPrimitive> m_prims;
    std::vector<float> m_weights; // default morph weights (empty: zeros)

    // The number of morph targets (every primitive has as many).
    size_t targetNum() const { return m_prims.empty() ? 0 : m_prims[0].m_targets.size(); }
};

// KHR_texture_transform on a texture reference.
struct TTexTransform {
    TVec2 m_offset = TVec2(0.0f);
    float m_rotation = 0.0f;
    TVec2 m_scale = TVec2(1.0f);
    int m_texCoord = -1; // overrides the reference's texCoord when >= 0
};

struct TTexRef {
    size_t m_texture = K_none;
    uint32_t m_texCoord = 0;
    bool m_hasTransform = false;
    TTexTransform m_transform;

    // The TEXCOORD_n set the reference reads.
    uint32_t texCoordSet() const
    {
        return m_hasTransform && m_transform.m_texCoord >= 0 ? (uint32_t)m_transform.m_texCoord : m_texCoord;
    }
};

enum class TE_alpha { Opaque, Mask, Blend };

struct TMaterialDef {
    string m_sName;
    TColor m_baseColor = TColor(1.0f);
    float m_metallic = 1.0f;
    float m_roughness = 1.0f;
    TVec3 m_emissive = TVec3(0.0f);
    float m_emissiveStrength = 1.0f; // KHR_materials_emissive_strength
    TE_alpha m_alphaMode = TE_alpha::Opaque;
    float m_alphaCutoff = 0.5f;
    bool m_isDoubleSided = false;
    bool m_isUnlit = false; // KHR_materials_unlit
    TTexRef m_baseTex;
};

struct TSampler {
    uint32_t m_wrapS = K_repeat;
    uint32_t m_wrapT = K_repeat;
};

struct TTexture {
    size_t m_sampler = K_none; // none: repeat both ways
    size_t m_source = K_none;  // none: no picture, the texture draws white
};

struct TImage {
    string m_sName;
    bool m_hasUri = false;
    string m_sUri;
    size_t m_bufferView = K_none;
    string m_sMimeType;
};

struct TNode {
    string m_sName;
    TVec3 m_pos = TVec3(0.0f);
    TQuat m_quat = TQuat(1.0f, 0.0f, 0.0f, 0.0f);
    TVec3 m_scale = TVec3(1.0f);
    bool m_hasMatrix = false;
    TMat4 m_matrix = TMat4(1.0f); // as read (column major), when m_hasMatrix
    size_t m_mesh = K_none;
    size_t m_camera = K_none;
    size_t m_light = K_none; // KHR_lights_punctual
    size_t m_skin = K_none;
    bool m_hasWeights = false;
    std::vector<float> m_weights; // morph weights, when m_hasWeights
    std::vector<size_t> m_children;
};

struct TSkin {
    size_t m_ibm = K_none; // MAT4 accessor of inverse bind matrices; none: identities
    std::vector<size_t> m_joints;
};

enum class TE_interp { Step, Linear, Cubic };
enum class TE_path { Translation, Rotation, Scale, Weights };

struct TAnimSampler {
    size_t m_input = 0;  // key times
    size_t m_output = 0; // values (with in and out tangents for Cubic)
    TE_interp m_interp = TE_interp::Linear;
};

struct TAnimChannel {
    size_t m_sampler = 0; // into the animation's samplers
    size_t m_node = K_none; // none: the channel animates nothing
    TE_path m_path = TE_path::Translation;
};

struct TAnimation {
    string m_sName;
    std::vector<TAnimSampler> m_samplers;
    std::vector<TAnimChannel> m_channels;
};

struct TScene {
    string m_sName;
    std::vector<size_t> m_nodes;
};

enum class TE_light { Directional, Point, Spot };

struct TLightDef {
    string m_sName;
    TE_light m_type = TE_light::Point;
    TVec3 m_color = TVec3(1.0f);
    float m_intensity = 1.0f;
    float m_range = 0.0f; // 0: no range given (no cut-off)
    float m_innerCone = 0.0f;
    float m_outerCone = 0.7853982f; // pi / 4
};

struct TCameraDef {
    string m_sName;
    bool m_isPerspective = true;
    float m_yfov = 0.8f;   // perspective, radians
    float m_aspect = 0.0f; // 0: none given
    float m_znear = 0.1f;
    float m_zfar = 0.0f; // 0: infinite
    float m_xmag = 1.0f, m_ymag = 1.0f; // orthographic
};

struct TDoc {
    std::vector<TBuffer> m_buffers;
    std::vector<TBufferView> m_views;
    std::vector<TAccessor> m_accessors;
    std::vector<TMesh> m_meshes;
    std::vector<TMaterialDef> m_materials;
    std::vector<TTexture> m_textures;
    std::vector<TSampler> m_samplers;
    std::vector<TImage> m_images;
    std::vector<TNode> m_nodes;
    std::vector<TScene> m_scenes;
    std::vector<TLightDef> m_lights;
    std::vector<TCameraDef> m_cameras;
    std::vector<TSkin> m_skins;
    std::vector<TAnimation> m_anims;
    size_t m_scene = K_none; // the default scene
};

// The first fault met while reading: the JSON path of the item at fault
// (e.g. "accessors[3].count") and what is wrong with it. Every reading
// step returns false after fail(), and only the first fault is kept.
struct TFault {
    string m_sPath;
    string m_sWhy;

    bool fail(const string& sPath, const string& sWhy)
    {
        if (!isSet()) {
            m_sPath = sPath;
            m_sWhy = sWhy;
        }
        return false;
    }
    bool isSet() const { return !m_sPath.empty() || !m_sWhy.empty(); }
    // "path: why", or just why when there is no path (the file as a whole).
    string text() const { return m_sPath.empty() ? m_sWhy : m_sPath + ": " + m_sWhy; }
};

// "name[i]": the path of item i of an array.
inline string pathAt(const string& sArray, size_t i) { return sArray + "[" + std::to_string(i) + "]"; }

} // namespace gltf
} // namespace Vo3d
