// Writes glTF 2.0 files: a builder of the JSON document and of its one
// binary buffer, written out as .gltf text (the buffer in a file of its own
// or in a base64 data URI) or as a GLB container.
//
// Every add... call appends one item and returns its index. Values equal to
// their defaults are left out of the file (readers must supply them). The
// extensions the writer itself writes (KHR_mesh_quantization,
// KHR_texture_transform, KHR_materials_unlit,
// KHR_materials_emissive_strength, KHR_lights_punctual) are listed in
// extensionsUsed as they appear; useExtension() lists any other name.
// Tests that need a broken file edit json() after building a good one:
// wrong types, indices out of range, node cycles, unknown members.
//
// Used by vo-gen-assets, the glTF tests and the benchmarks, which compile
// the .cpp files; depends on the standard library only.
#pragma once

#include "VoJsonValue.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace voasset {

enum class EComp : int { I8 = 5120, U8 = 5121, I16 = 5122, U16 = 5123, U32 = 5125, F32 = 5126 };
enum class EType { Scalar, Vec2, Vec3, Vec4, Mat2, Mat3, Mat4 };
enum class ETarget : int { None = 0, Vertices = 34962, Indices = 34963 };
enum class EMode : int { Points = 0, Lines, LineLoop, LineStrip, Triangles, TriangleStrip, TriangleFan };
enum class EAlphaMode { Opaque, Mask, Blend };
enum class ELight { Directional, Point, Spot };
enum class EBufferMode { File, DataUri };
enum class EInterpolation { Linear, Step, CubicSpline };
enum class EAnimPath { Translation, Rotation, Scale, Weights };

// Sampler values (GL enums).
const int K_gltfNearest = 9728, K_gltfLinear = 9729, K_gltfLinearMipmapLinear = 9987;
const int K_gltfRepeat = 10497, K_gltfClamp = 33071, K_gltfMirror = 33648;

size_t compSize(EComp c);
size_t typeComps(EType t);
const char* typeName(EType t);

struct TSparse {
    size_t m_count = 0; // 0: not sparse
    int m_indicesView = -1;
    size_t m_indicesOffset = 0;
    EComp m_indicesComp = EComp::U32;
    int m_valuesView = -1;
    size_t m_valuesOffset = 0;
};

struct TAccessor {
    int m_view = -1; // -1: no buffer view (zeros, unless sparse)
    size_t m_byteOffset = 0;
    EComp m_comp = EComp::F32;
    bool m_isNormalized = false;
    size_t m_count = 0;
    EType m_type = EType::Scalar;
    std::vector<double> m_min, m_max; // empty: not written
    TSparse m_sparse;
    std::string m_sName;
};

struct TPrimitive {
    std::map<std::string, int> m_attributes; // "POSITION" -> accessor, ...
    int m_indices = -1;
    int m_material = -1;
    EMode m_mode = EMode::Triangles;
    // Morph targets: "POSITION" / "NORMAL" -> accessor of displacements.
    std::vector<std::map<std::string, int>> m_targets;
};

struct TMesh {
    std::string m_sName;
    std::vector<TPrimitive> m_prims;
    std::vector<float> m_weights; // default morph weights; empty: not written
};

struct TTextureRef {
    int m_texture = -1; // -1: none
    int m_texCoord = 0;
    // KHR_texture_transform, written when m_hasTransform.
    bool m_hasTransform = false;
    float m_offset[2] = {0, 0};
    float m_rotation = 0;
    float m_scale[2] = {1, 1};
    int m_transformTexCoord = -1; // -1: not written
};

struct TMaterial {
    std::string m_sName;
    float m_baseColor[4] = {1, 1, 1, 1};
    float m_metallic = 1, m_roughness = 1;
    float m_emissive[3] = {0, 0, 0};
    EAlphaMode m_alphaMode = EAlphaMode::Opaque;
    float m_alphaCutoff = 0.5f;
    bool m_isDoubleSided = false;
    TTextureRef m_baseColorTex, m_metallicRoughnessTex, m_normalTex, m_emissiveTex;
    bool m_isUnlit = false;        // KHR_materials_unlit
    float m_emissiveStrength = 1;  // KHR_materials_emissive_strength when not 1
};

struct TNode {
    std::string m_sName;
    int m_mesh = -1, m_camera = -1, m_light = -1;
    int m_skin = -1; // -1: none
    std::vector<int> m_children;
    bool m_hasMatrix = false;
    std::array<float, 16> m_matrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; // column-major
    std::array<float, 3> m_t{{0, 0, 0}};
    std::array<float, 4> m_r{{0, 0, 0, 1}}; // quaternion x, y, z, w
    std::array<float, 3> m_s{{1, 1, 1}};
    std::vector<float> m_weights; // morph weights; empty: not written
};

struct TSkin {
    std::string m_sName;
    int m_inverseBindMatrices = -1; // accessor of MAT4; -1: none (identities)
    int m_skeleton = -1;            // -1: not written
    std::vector<int> m_joints;
};

struct TAnimSampler {
    int m_input = -1, m_output = -1; // accessors: key times, key values
    EInterpolation m_interpolation = EInterpolation::Linear;
};

struct TAnimChannel {
    int m_sampler = -1;
    int m_node = -1; // -1: target without a node
    EAnimPath m_path = EAnimPath::Translation;
};

struct TAnimation {
    std::string m_sName;
    std::vector<TAnimSampler> m_samplers;
    std::vector<TAnimChannel> m_channels;
};

struct TLight {
    std::string m_sName;
    ELight m_type = ELight::Point;
    float m_color[3] = {1, 1, 1};
    float m_intensity = 1;
    float m_range = 0; // 0: not written (no limit)
    float m_innerCone = 0, m_outerCone = 0.785398163f;
};

struct TCamera {
    std::string m_sName;
    bool m_isPerspective = true;
    float m_yfov = 0.8f, m_aspect = 0; // aspect 0: not written
    float m_xmag = 1, m_ymag = 1;      // orthographic
    float m_znear = 0.1f, m_zfar = 100; // perspective zfar 0: not written
};

class CGltfWriter {
public:
    CGltfWriter();

    // Appends bytes to the binary buffer, starting at a multiple of 4; stride
    // 0 is not written.
    int addBufferView(const void* p, size_t n, size_t stride = 0, ETarget target = ETarget::None);
    int addBufferView(const std::vector<uint8_t>& bytes, size_t stride = 0, ETarget target = ETarget::None)
    {
        return addBufferView(bytes.data(), bytes.size(), stride, target);
    }
    int addAccessor(const TAccessor& a);

    // Floats in a buffer view of their own (tightly packed), with min and max.
    int addFloats(const std::vector<float>& v, EType type, ETarget target = ETarget::Vertices);
    // Indices as U8, U16 or U32; std::out_of_range when one does not fit.
    int addIndices(const std::vector<uint32_t>& idx, EComp comp = EComp::U32);
    // Values stored as the integer type comp: round(v * (2^n-1 or 2^(n-1)-1))
    // when normalized, else round(v), clamped to the type. Each element is
    // padded to a multiple of 4 bytes (the buffer view's stride); min and
    // max are the stored integers.
    int addQuantized(const std::vector<float>& v, EType type, EComp comp, bool isNormalized);
    // An accessor of count float elements: base (count elements) or, when
    // base is empty, no buffer view (zeros); then values replacing the
    // elements at indices (increasing), stored as indexComp.
    int addSparseFloats(size_t count, EType type, const std::vector<float>& base, const std::vector<uint32_t>& indices,
                        EComp indexComp, const std::vector<float>& values);

    // Marks KHR_mesh_quantization used and required when the type of an
    // attribute or of a morph target's attribute needs it.
    int addMesh(const TMesh& m);
    int addMesh(const std::string& sName, const std::vector<TPrimitive>& prims)
    {
        return addMesh(TMesh{sName, prims, {}});
    }
    int addMaterial(const TMaterial& m);
    int addSampler(int wrapS = K_gltfRepeat, int wrapT = K_gltfRepeat, int magFilter = 0, int minFilter = 0);
    int addTexture(int sampler, int image); // sampler -1: not written
    int addImageUri(const std::string& sUri, const std::string& sMime = "");
    int addImageDataUri(const std::vector<uint8_t>& bytes, const std::string& sMime);
    int addImageView(const std::vector<uint8_t>& bytes, const std::string& sMime);
    int addNode(const TNode& n);
    int addScene(const std::string& sName, const std::vector<int>& nodes);
    void setDefaultScene(int scene);
    int addLight(const TLight& l);
    int addCamera(const TCamera& c);
    int addSkin(const TSkin& s);
    int addAnimation(const TAnimation& a);
    // Key times and key values as float accessors in buffer views of their
    // own (no target; the times with min and max, as samplers need): a
    // sampler over them. CUBICSPLINE values are (in-tangent, value,
    // out-tangent) triples of elements per key. std::invalid_argument when
    // the values do not split evenly over the times.
    TAnimSampler addKeys(const std::vector<float>& times, const std::vector<float>& values, EType type,
                         EInterpolation interp = EInterpolation::Linear);
    // Lists sName in extensionsUsed, and in extensionsRequired if isRequired.
    void useExtension(const std::string& sName, bool isRequired = false);

    // The document as built so far: members may be changed, added or removed.
    // "buffers" is kept up to date by addBufferView; the text output sets the
    // buffer's "uri".
    CJson& json() { return m_doc; }
    const std::vector<uint8_t>& binBytes() const { return m_bin; }

    // .gltf text; the buffer is the file sBinUri (its bytes are binBytes()) or
    // a base64 data URI.
    std::string toGltf(EBufferMode mode, const std::string& sBinUri = "") const;
    // GLB: header, JSON chunk padded with spaces, BIN chunk padded with zeros.
    std::vector<uint8_t> toGlb() const;

private:
    int append(const char* sArray, CJson item);
    CJson textureRef(const TTextureRef& t);
    void markQuantized(const std::map<std::string, int>& attributes);

    CJson m_doc;
    std::vector<uint8_t> m_bin;
    std::vector<TAccessor> m_accessors; // as added, to know attribute types
};

// "data:<mime>;base64,..." of the bytes.
std::string dataUri(const std::vector<uint8_t>& bytes, const std::string& sMime);

} // namespace voasset
