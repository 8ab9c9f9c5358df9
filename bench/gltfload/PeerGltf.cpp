// The tinygltf user's loading code (see PeerGltf.h).
#include "PeerGltf.h"

#include <GLES2/gl2.h>
#include <tiny_gltf.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>

#include <cstdint>
#include <cstring>

namespace vobench {

// Loads a glTF file with tinygltf and turns its scene into OpenGL ES buffers, textures and a flat
// list of nodes. load parses the file into m_pModel; upload then walks the node tree, uploads each
// mesh with its textures on first use, and drops the parsed model. m_meshes and m_textures are
// keyed by the file's indices, so shared data goes to the device once. upload needs a successful
// load before it and a current GL context, as does releasing what it created.
struct CPeerGltf::TModel {
    tinygltf::Model m_model;
};

namespace {

// An accessor's elements as bytes: the first one and the distance between
// two; null when the accessor has no data in a buffer.
struct TSrc {
    const unsigned char* m_p = nullptr;
    size_t m_stride = 0, m_count = 0;
    int m_comp = 0;
};

// The result points into the model's own buffers, so it must not outlive m_pModel. Every refusal
// returns an empty TSrc, which callers detect by the null m_p.
TSrc source(const tinygltf::Model& m, int acc)
{
    TSrc s;
    if (acc < 0 || (size_t)acc >= m.accessors.size())
        return s;
    const tinygltf::Accessor& a = m.accessors[(size_t)acc];
    if (a.bufferView < 0 || a.sparse.isSparse)
        return s;
    const tinygltf::BufferView& v = m.bufferViews[(size_t)a.bufferView];
    // For tightly packed data this is the element size; a value of zero or less means the layout
    // is invalid.
    const int stride = a.ByteStride(v);
    if (stride <= 0)
        return s;
    s.m_p = m.buffers[(size_t)v.buffer].data.data() + v.byteOffset + a.byteOffset;
    s.m_stride = (size_t)stride;
    s.m_count = a.count;
    s.m_comp = a.componentType;
    return s;
}

// n floats of each vertex into the interleaved records at offset off.
void copyFloats(const TSrc& s, size_t n, size_t off, std::vector<float>& verts)
{
    // Missing or non-float attributes leave the zeros the records were filled with.
    if (!s.m_p || s.m_comp != TINYGLTF_COMPONENT_TYPE_FLOAT)
        return;
    // Bounded by both sides: an attribute with more entries than there are positions stops at the
    // last record.
    for (size_t i = 0; i < s.m_count && (i + 1) * 8 <= verts.size(); i++)
        std::memcpy(&verts[i * 8 + off], s.m_p + i * s.m_stride, n * sizeof(float));
}

// Goes through memcpy because the bytes need not be aligned for the wider types.
uint32_t indexAt(const TSrc& s, size_t i)
{
    const unsigned char* p = s.m_p + i * s.m_stride;
    switch (s.m_comp) {
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return *p;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        uint16_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    default: {
        uint32_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    }
}

template <class T> std::vector<T> indices(const TSrc& s, size_t nVerts)
{
    std::vector<T> out;
    if (!s.m_p) { // not indexed: the vertices in order
        out.resize(nVerts);
        for (size_t i = 0; i < nVerts; i++)
            out[i] = (T)i;
        return out;
    }
    out.resize(s.m_count);
    // Narrowing to 16 bits fits because uploadMesh picks that type only up to 65536 vertices,
    // where the highest valid index is 65535.
    for (size_t i = 0; i < s.m_count; i++)
        out[i] = (T)indexAt(s, i);
    return out;
}

// Leaves buf bound to target.
template <class T> void bufferData(GLenum target, unsigned buf, const std::vector<T>& v)
{
    glBindBuffer(target, buf);
    glBufferData(target, (GLsizeiptr)(v.size() * sizeof(T)), v.data(), GL_STATIC_DRAW);
}

void localMatrix(const tinygltf::Node& n, float out[16])
{
    glm::dmat4 m(1.0);
    if (n.matrix.size() == 16) {
        // Both glTF and glm store matrices by columns, so no transpose is needed.
        m = glm::make_mat4(n.matrix.data());
    } else {
        // Builds translation * rotation * scale by multiplying on the right, so a point is scaled
        // first and moved last. Absent parts count as identity.
        if (n.translation.size() == 3)
            m[3] = glm::dvec4(n.translation[0], n.translation[1], n.translation[2], 1.0);
        // glTF stores x y z w, while this constructor takes w first.
        if (n.rotation.size() == 4)
            m = m * glm::mat4_cast(glm::dquat(n.rotation[3], n.rotation[0], n.rotation[1], n.rotation[2]));
        if (n.scale.size() == 3)
            m = m * glm::scale(glm::dmat4(1.0), glm::dvec3(n.scale[0], n.scale[1], n.scale[2]));
    }
    const glm::mat4 f(m);
    std::memcpy(out, glm::value_ptr(f), 16 * sizeof(float));
}

} // namespace

CPeerGltf::CPeerGltf() {}

CPeerGltf::~CPeerGltf() { release(); }

bool CPeerGltf::load(const std::string& sFile)
{
    release();
    m_pModel.reset(new TModel());
    tinygltf::TinyGLTF loader;
    std::string sWarn;
    m_sErr.clear();
    const bool isGlb = sFile.size() > 4 && sFile.compare(sFile.size() - 4, 4, ".glb") == 0;
    const bool isOK = isGlb ? loader.LoadBinaryFromFile(&m_pModel->m_model, &m_sErr, &sWarn, sFile)
                            : loader.LoadASCIIFromFile(&m_pModel->m_model, &m_sErr, &sWarn, sFile);
    // Without a model, upload returns false; the reason stays in m_sErr.
    if (!isOK)
        m_pModel.reset();
    return isOK;
}

// Returns the GL name, or 0 for no texture, which is also the answer for a material whose texture
// index is -1.
unsigned CPeerGltf::texture(int tex)
{
    const tinygltf::Model& m = m_pModel->m_model;
    if (tex < 0 || (size_t)tex >= m.textures.size())
        return 0;
    auto it = m_textures.find(tex);
    if (it != m_textures.end())
        return it->second;
    const tinygltf::Texture& t = m.textures[(size_t)tex];
    unsigned name = 0;
    if (t.source >= 0) {
        const tinygltf::Image& im = m.images[(size_t)t.source];
        const GLenum fmt = im.component == 4 ? GL_RGBA : GL_RGB;
        GLint wrapS = GL_REPEAT, wrapT = GL_REPEAT;
        if (t.sampler >= 0) {
            wrapS = m.samplers[(size_t)t.sampler].wrapS;
            wrapT = m.samplers[(size_t)t.sampler].wrapT;
        }
        // Only 8-bit images with three or four channels are uploaded; for others the name stays 0.
        if (!im.image.empty() && im.bits == 8 && (im.component == 3 || im.component == 4)) {
            glGenTextures(1, &name);
            glBindTexture(GL_TEXTURE_2D, name);
            glTexImage2D(GL_TEXTURE_2D, 0, (GLint)fmt, im.width, im.height, 0, fmt, GL_UNSIGNED_BYTE, im.image.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapS);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapT);
            // Only level 0 exists, and the default minifying filter would need mipmaps.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            m_counts.m_textures++;
        }
    }
    // A 0 is stored as well, so an unusable image is not examined again.
    m_textures[tex] = name;
    return name;
}

bool CPeerGltf::uploadMesh(int mesh)
{
    const tinygltf::Model& m = m_pModel->m_model;
    if (mesh < 0 || (size_t)mesh >= m.meshes.size())
        return false;
    // Creates the entry even if every primitive is skipped below, so upload does not try this mesh
    // again.
    std::vector<TPrim>& out = m_meshes[mesh];
    for (const tinygltf::Primitive& p : m.meshes[(size_t)mesh].primitives) {
        // -1 is tinygltf's value for a mode that was not set, which glTF defines as triangles.
        if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES)
            continue;
        auto attr = [&](const char* sName) {
            auto it = p.attributes.find(sName);
            return it == p.attributes.end() ? TSrc() : source(m, it->second);
        };
        const TSrc pos = attr("POSITION");
        if (!pos.m_p)
            continue;
        // Eight floats per vertex: position at 0, normal at 3, texture coordinates at 6.
        std::vector<float> verts(pos.m_count * 8, 0.0f);
        copyFloats(pos, 3, 0, verts);
        copyFloats(attr("NORMAL"), 3, 3, verts);
        copyFloats(attr("TEXCOORD_0"), 2, 6, verts);
        // An absent index accessor is -1 and gives an empty source, for which indices() numbers
        // the vertices in order.
        const TSrc idx = source(m, p.indices);
        TPrim prim;
        glGenBuffers(1, &prim.m_vbo);
        glGenBuffers(1, &prim.m_ibo);
        bufferData(GL_ARRAY_BUFFER, prim.m_vbo, verts);
        prim.m_isIdx32 = pos.m_count > 65536;
        if (prim.m_isIdx32) {
            const std::vector<uint32_t> v = indices<uint32_t>(idx, pos.m_count);
            bufferData(GL_ELEMENT_ARRAY_BUFFER, prim.m_ibo, v);
            prim.m_idxCount = v.size();
        } else {
            const std::vector<uint16_t> v = indices<uint16_t>(idx, pos.m_count);
            bufferData(GL_ELEMENT_ARRAY_BUFFER, prim.m_ibo, v);
            prim.m_idxCount = v.size();
        }
        if (p.material >= 0)
            prim.m_tex = texture(m.materials[(size_t)p.material].pbrMetallicRoughness.baseColorTexture.index);
        m_counts.m_prims++;
        m_counts.m_triangles += prim.m_idxCount / 3;
        out.push_back(prim);
    }
    return true;
}

bool CPeerGltf::upload()
{
    if (!m_pModel)
        return false;
    const tinygltf::Model& m = m_pModel->m_model;
    // A file without a default scene shows its first one; with no scenes at all, upload still
    // succeeds with zero nodes.
    const int scene = m.defaultScene >= 0 ? m.defaultScene : 0;
    if ((size_t)scene < m.scenes.size()) {
        // (file's node, parent record)
        std::vector<std::pair<int, int>> todo;
        for (int n : m.scenes[(size_t)scene].nodes)
            todo.emplace_back(n, -1);
        // A stack instead of recursion. A node is recorded before its children are pushed, so a
        // parent's index is always lower than its child's: A with children B and C gives A = 0, C
        // = 1, B = 2, with parent 0 for both children.
        while (!todo.empty()) {
            const std::pair<int, int> cur = todo.back();
            todo.pop_back();
            const tinygltf::Node& n = m.nodes[(size_t)cur.first];
            TNodeRec rec;
            rec.m_parent = cur.second;
            rec.m_mesh = n.mesh;
            localMatrix(n, rec.m_local);
            if (n.mesh >= 0 && m_meshes.find(n.mesh) == m_meshes.end())
                uploadMesh(n.mesh);
            const int self = (int)m_nodes.size();
            m_nodes.push_back(rec);
            for (int c : n.children)
                todo.emplace_back(c, self);
        }
    }
    m_counts.m_nodes = m_nodes.size();
    // A second upload without a new load therefore returns false.
    m_pModel.reset(); // on the device now
    return true;
}

void CPeerGltf::release()
{
    for (const auto& kv : m_meshes) {
        for (const TPrim& p : kv.second) {
            glDeleteBuffers(1, &p.m_vbo);
            glDeleteBuffers(1, &p.m_ibo);
        }
    }
    for (const auto& kv : m_textures)
        if (kv.second != 0)
            glDeleteTextures(1, &kv.second);
    // With nothing uploaded no GL call is made, so a fresh object can load or be destroyed without
    // a context.
    if (!m_meshes.empty() || !m_textures.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    // Emptying the maps keeps a repeated release, such as the destructor's, from deleting the same
    // names twice.
    m_meshes.clear();
    m_textures.clear();
    m_nodes.clear();
    m_counts = TCounts();
    m_pModel.reset();
}

} // namespace vobench
