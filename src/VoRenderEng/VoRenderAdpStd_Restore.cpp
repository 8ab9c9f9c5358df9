// Restore after a context loss: device objects that kept their source make
// their GL objects again at their first draw or bind in a later generation.
#include "core/VoRenderAdpStd.h"
#include "core/VoRenderEng.h"

#include <cstdio>

namespace Vo3d {

namespace {

bool isReadable(const string& sFile)
{
    std::FILE* f = std::fopen(sFile.c_str(), "rb");
    if (f)
        std::fclose(f);
    return f != nullptr;
}

bool isRestoring() { return VoRenderEng::getInstance()->isAutoRestore(); }

const VoRenderAdpStd* curStdAdp()
{
    return dynamic_cast<const VoRenderAdpStd*>(VoRenderEng::getInstance()->getCurRenderAdpRaw());
}

} // namespace

// Restoring changes only device state, never what the object shows, so a
// const draw may do it.
bool CMeshAdpStd::restoreIfLost() const { return isLive() || const_cast<CMeshAdpStd*>(this)->restoreGL(); }

size_t CMeshAdpStd::keptBytes() const { return m_pKept ? m_pKept->vertBytes() + m_pKept->idxBytes() : 0; }

bool CMeshAdpStd::restoreGL()
{
    if (!m_pKept)
        return false;
    const VoRenderAdpStd* pAdp = curStdAdp();
    if (!pAdp || pAdp->getGen() != TGLGenStamp::current() || !adoptCurrentGen())
        return false;
    m_batches.clear(); // names of the lost context: nothing to delete
    m_pShaderData = pAdp->shareShaderData();
    m_isValid = sendBufToGL(*m_pKept);
    return true;
}

bool CDynMeshAdpStd::restoreIfLost() const
{
    if (isLive())
        return true;
    CDynMeshAdpStd* self = const_cast<CDynMeshAdpStd*>(this);
    const VoRenderAdpStd* pAdp = curStdAdp();
    if (!m_isRestorable || !pAdp || pAdp->getGen() != TGLGenStamp::current() || !self->adoptCurrentGen())
        return false;
    for (TBatch& b : self->m_batches)
        b.m_vbo = b.m_ibo = 0; // names of the lost context: nothing to delete
    self->m_pShaderData = pAdp->shareShaderData();
    self->sendToGL();
    return true;
}

bool CTexAdpStd::restoreIfLost() const
{
    if (isLive())
        return true;
    CTexAdpStd* self = const_cast<CTexAdpStd*>(this);
    if (!m_isRestorable || !curStdAdp() || !self->adoptCurrentGen())
        return false;
    self->m_texId = 0; // of the lost context: nothing to delete
    self->m_isParamDirty = false;
    self->remakeGL();
    return true;
}

size_t CTexAdpStd::keptBytes() const
{
    return m_sKeptFile.size() + (m_pKeptImg ? m_pKeptImg->getBuf().size() : 0);
}

bool CTexAdpStd::markRestorable()
{
    m_isRestorable = isRestoring();
    return m_isRestorable;
}

void CTexAdpStd::keepFile(const string& fname)
{
    if (markRestorable())
        m_sKeptFile = fname;
}

void CTexAdpStd::keepImage(const VoImg& img)
{
    if (markRestorable())
        m_pKeptImg.reset(new VoImg(img));
}

void CMeshAdpStd::keepPacked(TPacked& packed)
{
    if (isRestoring())
        m_pKept.reset(new TPacked(std::move(packed)));
}

// A file gone since the first load is told in one line; a file still there
// loads as it did then (a bad one logs as any failed load).
void CTexAdpStd::remakeGL()
{
    if (m_pKeptImg) {
        m_isValid = uploadImage(*m_pKeptImg);
        return;
    }
    if (!isReadable(m_sKeptFile)) {
        m_isValid = false;
        logErr("CTexAdpStd restore: texture file gone [" + m_sKeptFile + "]");
        return;
    }
    loadFile(m_sKeptFile);
}

void CTargetTexAdpStd::remakeGL()
{
    m_fbo = m_depthRb = 0; // of the lost context: nothing to delete
    m_isValid = m_w > 0 && m_h > 0 && makeGL();
}

} // namespace Vo3d
