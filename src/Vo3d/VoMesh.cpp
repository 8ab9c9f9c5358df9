// VoMesh: a mesh on the graphics device, made from mesh data through the
// current render adapter.
#include <Vo3d.h>
#include <core/VoRenderEng.h>

namespace Vo3d {

VoMesh::VoMesh() {}

// Keeps the mesh data's name; the data itself is not kept.
VoMesh::VoMesh(const TMeshData& rMshd) : name(rMshd.m_sName)
{
    if (Sp<CRenderAdp> pAdp = VoRenderEng::getInstance()->getCurRenderAdp())
        m_renderAdp = pAdp->createMeshAdp(rMshd);
}

VoMesh::VoMesh(const TMeshTris& tris) : name(tris.m_sName)
{
    if (Sp<CRenderAdp> pAdp = VoRenderEng::getInstance()->getCurRenderAdp())
        m_renderAdp = pAdp->createMeshAdpTris(tris);
}

void VoMesh::draw() const
{
    if (m_renderAdp)
        m_renderAdp->render();
}

} // namespace Vo3d
