// What reading a model file gives before any device object exists: meshes,
// materials and decoded pictures, made on any thread without the engine.
// VoModelFile::build turns it into models on the GL thread.
#pragma once

#include <Vo3d.h>

#include <vector>

namespace Vo3d {

// A texture a material names: its file and the decoded picture.
struct TTexRead {
    // The file as opened (the model file's folder + the name); empty for the
    // engine's default white texture.
    string m_sFile;
    VoImg m_img;
    bool m_isDecoded = false; // false: did not load (the texture draws white)
    bool isDefault() const { return m_sFile.empty(); }
};

// What a "usemtl" line selects: a material and its diffuse texture.
struct TMtlRead {
    Sp<const VoMaterial> m_pMat;
    Sp<TTexRead> m_pTex;
    TMtlRead(); // a default material and the default white texture
};

// One child model: its mesh (named after its object) and the material
// current at its cut. The mesh is either a compact record of its own
// (m_mesh) or, from the full OBJ reader, triangles indexing the whole
// file's arrays (m_tris into *m_pSrc; m_mesh holds only the name), which
// the device mesh is packed from without a compact copy.
struct TPartRead {
    VoMeshData m_mesh;
    std::vector<TMeshTris::TTri> m_tris;
    const TMeshData* m_pSrc = nullptr; // set when the part is m_tris
    bool isTris() const { return m_pSrc != nullptr; }
    TMeshTris tris() const { return TMeshTris{m_mesh.m_sName, *m_pSrc, m_tris}; }
    Sp<const TMtlRead> m_pMtl;
    // Textures named before its cut (a one-thread loading uploads those
    // before its mesh).
    size_t m_nTexBefore = 0;
    Sp<const VoMaterial> getMaterial() const { return m_pMtl->m_pMat; }
    Sp<const TTexRead> getTexture() const { return m_pMtl->m_pTex; }
};

} // namespace Vo3d
