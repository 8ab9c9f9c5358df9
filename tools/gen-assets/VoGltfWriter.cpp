// glTF 2.0 writer (see VoGltfWriter.h). Binary data is written in the
// machine's byte order: every target of the engine is little-endian, as
// glTF's buffers are.
#include "VoGltfWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace voasset {

namespace {

// Passed to useExtension by markQuantized, which lists it as required because a reader without it
// cannot interpret the vertex data.
const char* const K_quantization = "KHR_mesh_quantization";

// Adding 3 and clearing the two low bits reaches the next multiple of 4: 10 becomes 12, while 12
// and 0 stay as they are.
size_t roundUp4(size_t n) { return (n + 3) & ~(size_t)3; }

bool isInteger(EComp c) { return c != EComp::F32; }

bool isSigned(EComp c) { return c == EComp::I8 || c == EComp::I16; }

// The range of an integer component type.
void intRange(EComp c, double& lo, double& hi)
{
    // For I8 this gives 8 bits, so hi = 2^7 - 1 = 127 and lo = -128; for U16 hi = 65535 and lo =
    // 0. Doubles hold even the U32 limit exactly. F32 has no meaningful result here, so callers
    // rule it out first.
    const double bits = (double)(compSize(c) * 8);
    hi = isSigned(c) ? std::pow(2.0, bits - 1) - 1 : std::pow(2.0, bits) - 1;
    lo = isSigned(c) ? -hi - 1 : 0;
}

// v as the integer type c, little-endian, appended to out.
void putInt(std::vector<uint8_t>& out, EComp c, int64_t v)
{
    // The conversion to unsigned keeps the two's complement bits, so shifting a negative value is
    // well defined: -2 as I16 is written as FE FF. Bits above the component's size are dropped, so
    // v has to be in range already.
    const uint64_t u = (uint64_t)v;
    for (size_t i = 0; i < compSize(c); i++)
        out.push_back((uint8_t)(u >> (8 * i)));
}

// Per-component min and max of elements of n components.
void minMax(const std::vector<float>& v, size_t n, std::vector<double>& lo, std::vector<double>& hi)
{
    // With no values at all, both results stay at n zeros rather than becoming empty.
    lo.assign(n, 0);
    hi.assign(n, 0);
    for (size_t i = 0; i < v.size(); i++) {
        const size_t k = i % n;
        // The first element (i < n) seeds the bounds, so the zeros assigned above never count as
        // data. For n = 3, values 0 to 2 seed and value 3 is compared with component 0 again.
        lo[k] = i < n ? v[i] : std::min(lo[k], (double)v[i]);
        hi[k] = i < n ? v[i] : std::max(hi[k], (double)v[i]);
    }
}

// Guards the division by typeComps in the callers: 7 floats as VEC3 throw, while an empty list
// passes as zero elements. It runs before the callers touch the buffer, so a throw leaves the
// document as it was.
void checkElements(const std::vector<float>& v, EType type)
{
    if (v.size() % typeComps(type) != 0)
        throw std::invalid_argument("glTF writer: value count is not a multiple of the element size");
}

// Writes accessor bounds in the accessor's own number kind: integers for integer components,
// floats otherwise. Bounds made by minMax started as floats, so narrowing them back loses nothing.
CJson numbers(const std::vector<double>& v, EComp comp)
{
    CJson a = CJson::array();
    for (const double d : v) {
        if (isInteger(comp))
            a.push((int64_t)d);
        else
            a.push((float)d);
    }
    return a;
}

const char* alphaModeName(EAlphaMode m)
{
    return m == EAlphaMode::Mask ? "MASK" : m == EAlphaMode::Blend ? "BLEND" : "OPAQUE";
}

const char* interpolationName(EInterpolation i)
{
    return i == EInterpolation::Step ? "STEP" : i == EInterpolation::CubicSpline ? "CUBICSPLINE" : "LINEAR";
}

const char* animPathName(EAnimPath p)
{
    // Indexed by the enum's value, so the order must follow EAnimPath.
    static const char* const names[] = {"translation", "rotation", "scale", "weights"};
    return names[(int)p];
}

CJson ints(const std::vector<int>& v)
{
    CJson a = CJson::array();
    for (const int i : v)
        a.push(i);
    return a;
}

CJson attributeMap(const std::map<std::string, int>& attributes)
{
    CJson j = CJson::object();
    for (const auto& kv : attributes)
        j[kv.first] = kv.second;
    return j;
}

const char* lightTypeName(ELight t)
{
    return t == ELight::Directional ? "directional" : t == ELight::Spot ? "spot" : "point";
}

// Compares exactly, without a tolerance. It decides whether a property still has its glTF default
// and can be left out, so even a tiny difference gets written.
bool allEqual(const float* p, size_t n, float v)
{
    return std::all_of(p, p + n, [v](float f) { return f == v; });
}

// Whether an attribute stored as comp needs KHR_mesh_quantization.
bool needsQuantization(const std::string& sAttr, EComp comp, bool isNormalized)
{
    if (sAttr == "POSITION" || sAttr == "NORMAL" || sAttr == "TANGENT")
        return comp != EComp::F32;
    // Core glTF already allows normalized U8 and U16 texture coordinates, so only the other
    // integer forms need the extension: normalized U16 gives false, while I16 or unnormalized U8
    // gives true.
    if (sAttr.compare(0, 9, "TEXCOORD_") == 0)
        return comp != EComp::F32 && !((comp == EComp::U8 || comp == EComp::U16) && isNormalized);
    return false;
}

const char K_base64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs up to three bytes into the top of a 24-bit value and cuts that into four 6-bit digits. A
// final group of n bytes fills n + 1 digits and the rest is '=': the single byte 0x4D gives digits
// 19 and 16, so "TQ==".
std::string base64(const std::vector<uint8_t>& bytes)
{
    std::string s;
    // Each started group of three bytes takes four characters: 4 bytes make (4 + 2) / 3 * 4 = 8.
    s.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t v = (uint32_t)bytes[i] << 16;
        if (n > 1)
            v |= (uint32_t)bytes[i + 1] << 8;
        if (n > 2)
            v |= bytes[i + 2];
        for (size_t k = 0; k < 4; k++)
            s += k <= n ? K_base64[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return s;
}

// The document with its top-level members in the usual order (the rest
// after them, as added): files read from the top down.
CJson ordered(const CJson& doc)
{
    static const char* const order[] = {"asset", "extensionsUsed", "extensionsRequired", "scene", "scenes", "nodes",
                                        "cameras", "meshes", "skins", "animations", "materials", "textures", "samplers", "images",
                                        "accessors", "bufferViews", "buffers", "extensions"};
    CJson out = CJson::object();
    for (const char* sKey : order)
        if (const CJson* p = doc.find(sKey))
            out[sKey] = *p;
    // Copies whatever the list above does not name, so a new top-level member is still written,
    // only later in the file. The find call keeps members already copied from being handled twice.
    for (size_t i = 0; i < doc.size(); i++)
        if (!out.find(doc.key(i)))
            out[doc.key(i)] = doc.at(i);
    return out;
}

// Shifts the bytes out lowest first, so GLB header fields are little-endian whatever the machine's
// own order.
void putU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        out.push_back((uint8_t)(v >> (8 * i)));
}

} // namespace

size_t compSize(EComp c)
{
    switch (c) {
    case EComp::I8:
    case EComp::U8: return 1;
    case EComp::I16:
    case EComp::U16: return 2;
    case EComp::U32:
    case EComp::F32: return 4;
    }
    // Reached only for a value outside the enum; putInt would then write no bytes.
    return 0;
}

size_t typeComps(EType t)
{
    // Indexed by the enum's value like the table in typeName; both must follow the order of EType
    // and change together with it.
    static const size_t counts[] = {1, 2, 3, 4, 4, 9, 16};
    return counts[(int)t];
}

const char* typeName(EType t)
{
    static const char* const names[] = {"SCALAR", "VEC2", "VEC3", "VEC4", "MAT2", "MAT3", "MAT4"};
    return names[(int)t];
}

std::string dataUri(const std::vector<uint8_t>& bytes, const std::string& sMime)
{
    return "data:" + sMime + ";base64," + base64(bytes);
}

// The asset member with its version is mandatory in glTF, so it is there from the start and even
// an otherwise empty document has it.
CGltfWriter::CGltfWriter()
{
    CJson& asset = m_doc["asset"];
    asset["version"] = "2.0";
    asset["generator"] = "VoEng vo-gen-assets";
}

// Takes the item by value and moves it into the named top-level array. The position that push
// returns is the handle the add methods give back, and other objects refer to the item by it, so
// items must never be reordered or removed.
int CGltfWriter::append(const char* sArray, CJson item) { return (int)m_doc[sArray].push(std::move(item)); }

// Every view goes into the single buffer m_bin, which the other add methods fill through here.
// Since m_bin may reallocate while it grows, p must not point into it.
int CGltfWriter::addBufferView(const void* p, size_t n, size_t stride, ETarget target)
{
    // Pads before the new view, not after it, so each view starts on a multiple of 4, enough for
    // the largest component. With 10 bytes present, the view starts at 12 and the two bytes
    // between are zero.
    m_bin.resize(roundUp4(m_bin.size()), 0);
    const size_t offset = m_bin.size();
    m_bin.insert(m_bin.end(), (const uint8_t*)p, (const uint8_t*)p + n);
    CJson& buffers = m_doc["buffers"];
    if (buffers.size() == 0)
        buffers.push(CJson::object());
    // Renewed on each call so that the JSON matches m_bin at any moment. Padding after the last
    // view is not counted.
    buffers.at(0)["byteLength"] = m_bin.size();

    CJson v = CJson::object();
    v["buffer"] = 0;
    if (offset != 0)
        v["byteOffset"] = offset;
    v["byteLength"] = n;
    if (stride != 0)
        v["byteStride"] = stride;
    if (target != ETarget::None)
        v["target"] = (int)target;
    return append("bufferViews", std::move(v));
}

int CGltfWriter::addAccessor(const TAccessor& a)
{
    CJson j = CJson::object();
    if (!a.m_sName.empty())
        j["name"] = a.m_sName;
    // A negative view means none: glTF then reads the elements as zeros, which addSparseFloats
    // relies on when it has no base data.
    if (a.m_view >= 0)
        j["bufferView"] = a.m_view;
    if (a.m_byteOffset != 0)
        j["byteOffset"] = a.m_byteOffset;
    // The enum's value is written as is, so EComp must keep the glTF component type codes.
    j["componentType"] = (int)a.m_comp;
    if (a.m_isNormalized)
        j["normalized"] = true;
    j["count"] = a.m_count;
    j["type"] = typeName(a.m_type);
    if (!a.m_min.empty())
        j["min"] = numbers(a.m_min, a.m_comp);
    if (!a.m_max.empty())
        j["max"] = numbers(a.m_max, a.m_comp);
    // The sparse part replaces m_count elements of the base: one view holds the element numbers,
    // the other the new elements in the same order.
    if (a.m_sparse.m_count > 0) {
        CJson& s = j["sparse"];
        s["count"] = a.m_sparse.m_count;
        CJson& ind = s["indices"];
        ind["bufferView"] = a.m_sparse.m_indicesView;
        if (a.m_sparse.m_indicesOffset != 0)
            ind["byteOffset"] = a.m_sparse.m_indicesOffset;
        ind["componentType"] = (int)a.m_sparse.m_indicesComp;
        CJson& val = s["values"];
        val["bufferView"] = a.m_sparse.m_valuesView;
        if (a.m_sparse.m_valuesOffset != 0)
            val["byteOffset"] = a.m_sparse.m_valuesOffset;
    }
    // m_accessors mirrors the JSON array index for index, so markQuantized can look up a component
    // type by handle. Accessors must therefore enter the document only through this method.
    m_accessors.push_back(a);
    return append("accessors", std::move(j));
}

int CGltfWriter::addFloats(const std::vector<float>& v, EType type, ETarget target)
{
    checkElements(v, type);
    TAccessor a;
    a.m_view = addBufferView(v.data(), v.size() * sizeof(float), 0, target);
    a.m_count = v.size() / typeComps(type);
    a.m_type = type;
    // Bounds are stored for all float data, which covers the two places where glTF demands them:
    // POSITION attributes and animation key times.
    minMax(v, typeComps(type), a.m_min, a.m_max);
    return addAccessor(a);
}

// Each index is checked against the chosen type before anything is stored: with U8, 255 passes and
// 256 throws, and the document is unchanged after a throw. The accessor gets no bounds, which glTF
// does not ask for here.
int CGltfWriter::addIndices(const std::vector<uint32_t>& idx, EComp comp)
{
    if (comp != EComp::U8 && comp != EComp::U16 && comp != EComp::U32)
        throw std::invalid_argument("glTF writer: indices are U8, U16 or U32");
    double lo = 0, hi = 0;
    intRange(comp, lo, hi);
    std::vector<uint8_t> bytes;
    for (const uint32_t i : idx) {
        if ((double)i > hi)
            throw std::out_of_range("glTF writer: index does not fit the component type");
        putInt(bytes, comp, i);
    }
    TAccessor a;
    a.m_view = addBufferView(bytes, 0, ETarget::Indices);
    a.m_comp = comp;
    a.m_count = idx.size();
    return addAccessor(a);
}

// Rounds and clamps each value to the integer type, then pads each element to a multiple of 4
// bytes, as glTF requires of vertex attributes. The extension is not registered here but in
// addMesh, since the need depends on the attribute the accessor is used for.
int CGltfWriter::addQuantized(const std::vector<float>& v, EType type, EComp comp, bool isNormalized)
{
    checkElements(v, type);
    if (!isInteger(comp) || comp == EComp::U32 || typeComps(type) > 4)
        throw std::invalid_argument("glTF writer: quantized data is of 8 or 16 bit scalars or vectors");
    // A VEC3 of I16 has elem = 6 and stride = 8, so two zero bytes follow each element. A VEC4 of
    // U8 has 4 and 4 and needs no padding.
    const size_t n = typeComps(type), elem = n * compSize(comp), stride = roundUp4(elem);
    double lo = 0, hi = 0;
    intRange(comp, lo, hi);
    // Normalized input is expected in -1..1, or 0..1 for unsigned types, and is scaled by the
    // largest integer: 0.5 as I8 is 63.5, which rounds to 64. Otherwise the values are taken as
    // integers already and only rounded.
    const double scale = isNormalized ? hi : 1.0;
    std::vector<uint8_t> bytes;
    std::vector<float> stored;
    for (size_t i = 0; i < v.size(); i++) {
        // The clamp must come before the cast: putInt keeps only the low bytes, so 300 as U8 would
        // wrap to 44 instead of becoming 255.
        const double q = std::min(hi, std::max(lo, std::round((double)v[i] * scale)));
        putInt(bytes, comp, (int64_t)q);
        stored.push_back((float)q);
        if (i % n == n - 1)
            bytes.resize(bytes.size() + stride - elem, 0);
    }
    TAccessor a;
    // A stride is stated only when padding was added; 0 leaves it out, and glTF then takes the
    // elements as tightly packed.
    a.m_view = addBufferView(bytes, stride != elem ? stride : 0, ETarget::Vertices);
    a.m_comp = comp;
    a.m_isNormalized = isNormalized;
    a.m_count = v.size() / n;
    a.m_type = type;
    // Bounds are taken from the stored integers, not from the input, because glTF defines min and
    // max before normalization. A float holds any 16-bit integer exactly.
    minMax(stored, n, a.m_min, a.m_max);
    return addAccessor(a);
}

// Stores a base (or none, meaning zeros) plus replacements for single elements. Indices count
// elements, not floats: for VEC3, index 2 replaces floats 6 to 8. The checks come before the first
// buffer view, so a throw leaves the document unchanged.
int CGltfWriter::addSparseFloats(size_t count, EType type, const std::vector<float>& base,
                                 const std::vector<uint32_t>& indices, EComp indexComp, const std::vector<float>& values)
{
    const size_t n = typeComps(type);
    if ((!base.empty() && base.size() != count * n) || values.size() != indices.size() * n || indices.empty())
        throw std::invalid_argument("glTF writer: sparse accessor sizes do not match");
    // A full copy with the replacements applied, needed only for the bounds, which must describe
    // the final values; it is not written to the buffer.
    std::vector<float> all = base.empty() ? std::vector<float>(count * n, 0.0f) : base;
    std::vector<uint8_t> idxBytes;
    for (size_t k = 0; k < indices.size(); k++) {
        if (indices[k] >= count)
            throw std::out_of_range("glTF writer: sparse index past the accessor's count");
        putInt(idxBytes, indexComp, indices[k]);
        std::copy(values.begin() + (std::ptrdiff_t)(k * n), values.begin() + (std::ptrdiff_t)(k * n + n),
                  all.begin() + (std::ptrdiff_t)(indices[k] * n));
    }
    TAccessor a;
    if (!base.empty())
        a.m_view = addBufferView(base.data(), base.size() * sizeof(float));
    a.m_count = count;
    a.m_type = type;
    minMax(all, n, a.m_min, a.m_max);
    a.m_sparse.m_count = indices.size();
    a.m_sparse.m_indicesView = addBufferView(idxBytes);
    a.m_sparse.m_indicesComp = indexComp;
    a.m_sparse.m_valuesView = addBufferView(values.data(), values.size() * sizeof(float));
    return addAccessor(a);
}

// Requires the quantization extension when an attribute map uses an accessor whose stored type
// core glTF does not allow there. It reads m_accessors, so the accessors must be added before the
// mesh; handles outside that list are skipped.
void CGltfWriter::markQuantized(const std::map<std::string, int>& attributes)
{
    for (const auto& kv : attributes) {
        if (kv.second < 0 || (size_t)kv.second >= m_accessors.size())
            continue;
        const TAccessor& a = m_accessors[(size_t)kv.second];
        if (needsQuantization(kv.first, a.m_comp, a.m_isNormalized))
            useExtension(K_quantization, true);
    }
}

int CGltfWriter::addMesh(const TMesh& mesh)
{
    CJson m = CJson::object();
    if (!mesh.m_sName.empty())
        m["name"] = mesh.m_sName;
    CJson& list = m["primitives"] = CJson::array();
    for (const TPrimitive& p : mesh.m_prims) {
        CJson j = CJson::object();
        j["attributes"] = attributeMap(p.m_attributes);
        // Negative handles mean "not set" here and in the other add methods, since 0 is a valid
        // index.
        if (p.m_indices >= 0)
            j["indices"] = p.m_indices;
        if (p.m_material >= 0)
            j["material"] = p.m_material;
        if (p.m_mode != EMode::Triangles)
            j["mode"] = (int)p.m_mode;
        // Morph targets are attribute maps too, so their accessors go through the same
        // quantization check as the base attributes.
        if (!p.m_targets.empty()) {
            CJson& targets = j["targets"] = CJson::array();
            for (const auto& t : p.m_targets) {
                targets.push(attributeMap(t));
                markQuantized(t);
            }
        }
        list.push(std::move(j));
        markQuantized(p.m_attributes);
    }
    if (!mesh.m_weights.empty())
        m["weights"] = CJson::floats(mesh.m_weights.data(), mesh.m_weights.size());
    return append("meshes", std::move(m));
}

// Not a pure conversion: a texture transform also registers its extension in the document.
// Transform members equal to their defaults are left out, but the extension object itself is
// written even if it ends up empty.
CJson CGltfWriter::textureRef(const TTextureRef& t)
{
    CJson j = CJson::object();
    j["index"] = t.m_texture;
    if (t.m_texCoord != 0)
        j["texCoord"] = t.m_texCoord;
    if (t.m_hasTransform) {
        useExtension("KHR_texture_transform");
        CJson& x = j["extensions"]["KHR_texture_transform"] = CJson::object();
        if (!allEqual(t.m_offset, 2, 0))
            x["offset"] = CJson::floats(t.m_offset, 2);
        if (t.m_rotation != 0)
            x["rotation"] = t.m_rotation;
        if (!allEqual(t.m_scale, 2, 1))
            x["scale"] = CJson::floats(t.m_scale, 2);
        if (t.m_transformTexCoord >= 0)
            x["texCoord"] = t.m_transformTexCoord;
    }
    return j;
}

// Writes only what differs from the glTF defaults, which readers fill in: white base color,
// metallic and roughness 1, cutoff 0.5, no emission. A material with metallic 0 thus needs its
// factor written, while one with metallic 1 does not.
int CGltfWriter::addMaterial(const TMaterial& m)
{
    CJson j = CJson::object();
    if (!m.m_sName.empty())
        j["name"] = m.m_sName;
    CJson pbr = CJson::object();
    if (!allEqual(m.m_baseColor, 4, 1))
        pbr["baseColorFactor"] = CJson::floats(m.m_baseColor, 4);
    if (m.m_baseColorTex.m_texture >= 0)
        pbr["baseColorTexture"] = textureRef(m.m_baseColorTex);
    if (m.m_metallic != 1)
        pbr["metallicFactor"] = m.m_metallic;
    if (m.m_roughness != 1)
        pbr["roughnessFactor"] = m.m_roughness;
    if (m.m_metallicRoughnessTex.m_texture >= 0)
        pbr["metallicRoughnessTexture"] = textureRef(m.m_metallicRoughnessTex);
    // Decided last, when it is known whether any member was added, so a material of pure defaults
    // has no empty object.
    if (pbr.size() > 0)
        j["pbrMetallicRoughness"] = std::move(pbr);
    if (m.m_normalTex.m_texture >= 0)
        j["normalTexture"] = textureRef(m.m_normalTex);
    if (m.m_emissiveTex.m_texture >= 0)
        j["emissiveTexture"] = textureRef(m.m_emissiveTex);
    if (!allEqual(m.m_emissive, 3, 0))
        j["emissiveFactor"] = CJson::floats(m.m_emissive, 3);
    if (m.m_alphaMode != EAlphaMode::Opaque)
        j["alphaMode"] = alphaModeName(m.m_alphaMode);
    if (m.m_alphaCutoff != 0.5f)
        j["alphaCutoff"] = m.m_alphaCutoff;
    if (m.m_isDoubleSided)
        j["doubleSided"] = true;
    if (m.m_isUnlit) {
        useExtension("KHR_materials_unlit");
        j["extensions"]["KHR_materials_unlit"] = CJson::object();
    }
    if (m.m_emissiveStrength != 1) {
        useExtension("KHR_materials_emissive_strength");
        j["extensions"]["KHR_materials_emissive_strength"]["emissiveStrength"] = m.m_emissiveStrength;
    }
    return append("materials", std::move(j));
}

// A filter of 0 stands for "unspecified" and is left out, so the reader chooses. Repeat is the
// glTF default for wrapping and needs no entry.
int CGltfWriter::addSampler(int wrapS, int wrapT, int magFilter, int minFilter)
{
    CJson j = CJson::object();
    if (magFilter != 0)
        j["magFilter"] = magFilter;
    if (minFilter != 0)
        j["minFilter"] = minFilter;
    if (wrapS != K_gltfRepeat)
        j["wrapS"] = wrapS;
    if (wrapT != K_gltfRepeat)
        j["wrapT"] = wrapT;
    return append("samplers", std::move(j));
}

int CGltfWriter::addTexture(int sampler, int image)
{
    CJson j = CJson::object();
    if (sampler >= 0)
        j["sampler"] = sampler;
    j["source"] = image;
    return append("textures", std::move(j));
}

int CGltfWriter::addImageUri(const std::string& sUri, const std::string& sMime)
{
    CJson j = CJson::object();
    j["uri"] = sUri;
    if (!sMime.empty())
        j["mimeType"] = sMime;
    return append("images", std::move(j));
}

// The picture travels inside the JSON text and uses no buffer view; its MIME type is part of the
// URI.
int CGltfWriter::addImageDataUri(const std::vector<uint8_t>& bytes, const std::string& sMime)
{
    return addImageUri(dataUri(bytes, sMime));
}

// The picture's bytes join the shared buffer, so in a GLB they lie in the binary chunk. glTF
// requires the MIME type in this form, so it is written unconditionally.
int CGltfWriter::addImageView(const std::vector<uint8_t>& bytes, const std::string& sMime)
{
    CJson j = CJson::object();
    j["bufferView"] = addBufferView(bytes);
    j["mimeType"] = sMime;
    return append("images", std::move(j));
}

// Children are given by handle, so they are normally added before their parent, as the sample
// scene does with the crate and the ball. Name, transforms and links appear only when set.
int CGltfWriter::addNode(const TNode& n)
{
    // A default-constructed node supplies the values to compare with, so the tests below follow
    // TNode's initializers. Those must stay equal to the glTF defaults, or a left-out transform
    // would be read back differently.
    static const TNode K_default;
    CJson j = CJson::object();
    if (!n.m_sName.empty())
        j["name"] = n.m_sName;
    if (n.m_mesh >= 0)
        j["mesh"] = n.m_mesh;
    if (n.m_camera >= 0)
        j["camera"] = n.m_camera;
    if (n.m_skin >= 0)
        j["skin"] = n.m_skin;
    if (!n.m_children.empty())
        j["children"] = ints(n.m_children);
    if (n.m_hasMatrix)
        j["matrix"] = CJson::floats(n.m_matrix.data(), 16);
    if (n.m_t != K_default.m_t)
        j["translation"] = CJson::floats(n.m_t.data(), 3);
    if (n.m_r != K_default.m_r)
        j["rotation"] = CJson::floats(n.m_r.data(), 4);
    if (n.m_s != K_default.m_s)
        j["scale"] = CJson::floats(n.m_s.data(), 3);
    if (!n.m_weights.empty())
        j["weights"] = CJson::floats(n.m_weights.data(), n.m_weights.size());
    if (n.m_light >= 0) {
        useExtension("KHR_lights_punctual");
        j["extensions"]["KHR_lights_punctual"]["light"] = n.m_light;
    }
    return append("nodes", std::move(j));
}

int CGltfWriter::addScene(const std::string& sName, const std::vector<int>& nodes)
{
    CJson j = CJson::object();
    if (!sName.empty())
        j["name"] = sName;
    j["nodes"] = ints(nodes);
    return append("scenes", std::move(j));
}

void CGltfWriter::setDefaultScene(int scene) { m_doc["scene"] = scene; }

// Lights live in the document-level extension object, not in a top-level array, so append cannot
// be used. The returned index counts within that list and is what TNode::m_light refers to.
int CGltfWriter::addLight(const TLight& l)
{
    useExtension("KHR_lights_punctual");
    CJson j = CJson::object();
    if (!l.m_sName.empty())
        j["name"] = l.m_sName;
    j["type"] = lightTypeName(l.m_type);
    if (!allEqual(l.m_color, 3, 1))
        j["color"] = CJson::floats(l.m_color, 3);
    if (l.m_intensity != 1)
        j["intensity"] = l.m_intensity;
    // A range of 0 or less is left out, which glTF reads as unlimited.
    if (l.m_range > 0)
        j["range"] = l.m_range;
    if (l.m_type == ELight::Spot) {
        j["spot"]["innerConeAngle"] = l.m_innerCone;
        j["spot"]["outerConeAngle"] = l.m_outerCone;
    }
    return (int)m_doc["extensions"]["KHR_lights_punctual"]["lights"].push(std::move(j));
}

int CGltfWriter::addCamera(const TCamera& c)
{
    CJson j = CJson::object();
    if (!c.m_sName.empty())
        j["name"] = c.m_sName;
    j["type"] = c.m_isPerspective ? "perspective" : "orthographic";
    if (c.m_isPerspective) {
        CJson& p = j["perspective"];
        // Without an aspect ratio the viewer uses that of its viewport, and without zfar the
        // projection is infinite, so values of 0 or less select these. The orthographic form has
        // no such optional members and writes all four.
        if (c.m_aspect > 0)
            p["aspectRatio"] = c.m_aspect;
        p["yfov"] = c.m_yfov;
        if (c.m_zfar > 0)
            p["zfar"] = c.m_zfar;
        p["znear"] = c.m_znear;
    } else {
        CJson& o = j["orthographic"];
        o["xmag"] = c.m_xmag;
        o["ymag"] = c.m_ymag;
        o["zfar"] = c.m_zfar;
        o["znear"] = c.m_znear;
    }
    return append("cameras", std::move(j));
}

int CGltfWriter::addSkin(const TSkin& s)
{
    CJson j = CJson::object();
    if (!s.m_sName.empty())
        j["name"] = s.m_sName;
    if (s.m_inverseBindMatrices >= 0)
        j["inverseBindMatrices"] = s.m_inverseBindMatrices;
    if (s.m_skeleton >= 0)
        j["skeleton"] = s.m_skeleton;
    // The position in this list matters: vertex joint numbers and the inverse bind matrices both
    // count along it, not along the document's nodes.
    j["joints"] = ints(s.m_joints);
    return append("skins", std::move(j));
}

int CGltfWriter::addAnimation(const TAnimation& a)
{
    CJson j = CJson::object();
    if (!a.m_sName.empty())
        j["name"] = a.m_sName;
    CJson& channels = j["channels"] = CJson::array();
    for (const TAnimChannel& c : a.m_channels) {
        CJson ch = CJson::object();
        // An index into this animation's own samplers, written below, not into the document's
        // texture samplers.
        ch["sampler"] = c.m_sampler;
        CJson& target = ch["target"] = CJson::object();
        if (c.m_node >= 0)
            target["node"] = c.m_node;
        target["path"] = animPathName(c.m_path);
        channels.push(std::move(ch));
    }
    CJson& samplers = j["samplers"] = CJson::array();
    for (const TAnimSampler& s : a.m_samplers) {
        CJson sj = CJson::object();
        sj["input"] = s.m_input;
        if (s.m_interpolation != EInterpolation::Linear)
            sj["interpolation"] = interpolationName(s.m_interpolation);
        sj["output"] = s.m_output;
        samplers.push(std::move(sj));
    }
    return append("animations", std::move(j));
}

// Stores key times and values as two accessors and returns the sampler linking them. Nothing is
// added to an animation yet: the caller puts it into TAnimation::m_samplers and passes that to
// addAnimation on the same writer.
TAnimSampler CGltfWriter::addKeys(const std::vector<float>& times, const std::vector<float>& values, EType type,
                                  EInterpolation interp)
{
    // A cubic spline key holds three elements: in-tangent, value and out-tangent. Four linear VEC4
    // keys thus need 16 floats, and four cubic ones 48.
    const size_t perKey = typeComps(type) * (interp == EInterpolation::CubicSpline ? 3 : 1);
    // Testing for a multiple instead of equality admits morph weights, where each key has one
    // scalar per target: 3 times with 6 scalars are two targets.
    if (times.empty() || values.empty() || values.size() % (times.size() * perKey) != 0)
        throw std::invalid_argument("glTF writer: key values do not split evenly over the key times");
    TAnimSampler s;
    // No target is given, as the data is meant for neither vertex nor index buffers.
    s.m_input = addFloats(times, EType::Scalar, ETarget::None);
    s.m_output = addFloats(values, type, ETarget::None);
    s.m_interpolation = interp;
    return s;
}

// Safe to call once per use, because a name already listed is not added again. A required
// extension goes into both lists, as glTF demands that every required one is also listed as used.
void CGltfWriter::useExtension(const std::string& sName, bool isRequired)
{
    const char* const lists[2] = {"extensionsUsed", "extensionsRequired"};
    for (int k = 0; k < (isRequired ? 2 : 1); k++) {
        CJson& list = m_doc[lists[k]];
        bool isListed = false;
        for (size_t i = 0; i < list.size(); i++)
            isListed = isListed || list.at(i).str() == sName;
        if (!isListed)
            list.push(sName);
    }
}

// Works on an ordered copy, so the URI never enters m_doc and the same writer can be saved in
// several forms. In File mode only the reference is written; the caller has to save binBytes()
// under that name itself.
std::string CGltfWriter::toGltf(EBufferMode mode, const std::string& sBinUri) const
{
    CJson doc = ordered(m_doc);
    if (doc.find("buffers") && doc["buffers"].size() > 0)
        doc["buffers"].at(0)["uri"] = mode == EBufferMode::File ? sBinUri : dataUri(m_bin, "application/octet-stream");
    return doc.dump(true) + "\n";
}

// Lays out a 12-byte header, the JSON chunk and, if there is data, the binary chunk. Buffer 0 gets
// no URI here, which is how glTF marks it as the one in the binary chunk.
std::vector<uint8_t> CGltfWriter::toGlb() const
{
    std::string sJson = ordered(m_doc).dump();
    // Chunks must end on a multiple of 4; the JSON is filled with spaces, which keep it valid, and
    // the binary data with zeros.
    sJson.resize(roundUp4(sJson.size()), ' ');
    const size_t binLen = roundUp4(m_bin.size());
    // Each chunk has an 8-byte header. With 101 bytes of JSON and 10 of data: 12 + 8 + 104 + 8 +
    // 12 = 144.
    const size_t total = 12 + 8 + sJson.size() + (m_bin.empty() ? 0 : 8 + binLen);
    std::vector<uint8_t> out;
    out.reserve(total);
    putU32(out, 0x46546C67); // "glTF"
    // The container format version, separate from the asset version in the JSON.
    putU32(out, 2);
    putU32(out, (uint32_t)total);
    putU32(out, (uint32_t)sJson.size());
    putU32(out, 0x4E4F534A); // "JSON"
    out.insert(out.end(), sJson.begin(), sJson.end());
    if (!m_bin.empty()) {
        putU32(out, (uint32_t)binLen);
        putU32(out, 0x004E4942); // "BIN\0"
        out.insert(out.end(), m_bin.begin(), m_bin.end());
        // Since total already includes the rounded length, growing to it adds exactly the zero
        // padding of the binary chunk.
        out.resize(total, 0);
    }
    return out;
}

} // namespace voasset
