// What a user writes to put a glTF file on the device with tinygltf and
// plain OpenGL ES 2.0, the peer of VoGltf in the loading benchmark:
//   load():    tinygltf's LoadBinaryFromFile / LoadASCIIFromFile (pictures
//              decoded by its stb_image, as RGBA: its defaults);
//   upload():  a walk of the scene's node tree that keeps, per node, its
//              parent, its local matrix and its mesh; each mesh met for the
//              first time (nodes sharing a mesh share its buffers: uploaded
//              once) has each triangle primitive read into one interleaved
//              float vertex buffer (position, normal, texture coordinate;
//              byteStride honoured) and one U16 (up to 65,536 vertices) or
//              U32 index buffer, both uploaded with glBufferData; each base
//              colour texture a primitive uses is uploaded once with
//              glTexImage2D (wrap modes of its sampler, linear filters, no
//              mipmaps, as the engine does). Then the tinygltf model is
//              dropped;
//   release(): glDeleteBuffers, glDeleteTextures, bindings back to 0.
// The caller calls glFinish where it wants the GL's work waited for.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vobench {

class CPeerGltf {
public:
    struct TCounts {
        size_t m_nodes = 0, m_prims = 0, m_textures = 0, m_triangles = 0;
    };

    CPeerGltf();
    ~CPeerGltf();
    CPeerGltf(const CPeerGltf&) = delete;
    CPeerGltf& operator=(const CPeerGltf&) = delete;

    // .glb or .gltf by the file name's extension; false (the loader's error
    // in error()) on failure.
    bool load(const std::string& sFile);
    bool upload();
    void release();
    const TCounts& counts() const { return m_counts; }
    const std::string& error() const { return m_sErr; }

private:
    struct TModel;
    struct TPrim {
        unsigned m_vbo = 0, m_ibo = 0, m_tex = 0;
        size_t m_idxCount = 0;
        bool m_isIdx32 = false;
    };
    struct TNodeRec {
        int m_parent = -1;
        int m_mesh = -1;
        float m_local[16];
    };

    bool uploadMesh(int mesh);
    unsigned texture(int tex);

    std::unique_ptr<TModel> m_pModel;
    std::map<int, std::vector<TPrim>> m_meshes; // by the file's mesh index
    std::map<int, unsigned> m_textures;         // by the file's texture index
    std::vector<TNodeRec> m_nodes;
    TCounts m_counts;
    std::string m_sErr;
};

} // namespace vobench
