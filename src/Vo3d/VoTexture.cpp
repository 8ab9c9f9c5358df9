// VoTexture: a texture on the graphics device, from a file, an image or the
// engine's shared default white texture.
#include <Vo3d.h>
#include <core/VoRenderAdpStd.h>
#include <core/VoRenderEng.h>

namespace Vo3d {

namespace {
Sp<CRenderAdp> curAdp() { return VoRenderEng::getInstance()->getCurRenderAdp(); }
} // namespace

// m_isValid mirrors the device texture's validity at construction time.
VoTexture::VoTexture() : m_pRenderAdp(VoEng::getInstance()->getDfltTexAdp()) { m_isValid = isValid(); }

VoTexture::VoTexture(const string& sFile)
{
    if (Sp<CRenderAdp> pAdp = curAdp())
        m_pRenderAdp = pAdp->createTextureAdp(sFile);
    m_isValid = isValid();
}

VoTexture::VoTexture(const VoImg& rImg)
{
    if (Sp<CRenderAdp> pAdp = curAdp())
        m_pRenderAdp = pAdp->createTextureAdp(rImg);
    m_isValid = isValid();
}

VoTexture::VoTexture(const string& sFile, const VoImg* pDecoded)
{
    if (Sp<CRenderAdp> pAdp = curAdp())
        m_pRenderAdp = pAdp->createTextureAdp(sFile, pDecoded);
    m_isValid = isValid();
}

VoTexture::VoTexture(const TSize& size)
{
    if (Sp<CRenderAdp> pAdp = curAdp())
        m_pRenderAdp = pAdp->createTargetTextureAdp(size);
    m_isValid = isValid();
}

TSize VoTexture::getSize() const
{
    const CTexAdpStd* p = dynamic_cast<const CTexAdpStd*>(m_pRenderAdp.get());
    return p ? p->getSize() : TSize(0.0f, 0.0f);
}

// A texture whose file did not load (or whose image did not upload) draws
// as the engine's default white texture, so the material's own colour
// shows; its device texture has no data, and binding it would sample black.
// Rendering may restore a texture after a context loss; one whose file has
// gone by then is invalid afterwards and draws white as well.
void VoTexture::draw() const
{
    if (!m_pRenderAdp)
        return;
    if (m_pRenderAdp->m_isValid) {
        m_pRenderAdp->render();
        if (m_pRenderAdp->m_isValid)
            return;
    }
    if (Sp<const CRenderAdp::CTexAdp> pDflt = VoEng::getInstance()->getDfltTexAdp())
        pDflt->render();
}

// True when a device texture exists and its image was loaded and uploaded.
bool VoTexture::isValid() const { return m_pRenderAdp && m_pRenderAdp->m_isValid; }

} // namespace Vo3d
