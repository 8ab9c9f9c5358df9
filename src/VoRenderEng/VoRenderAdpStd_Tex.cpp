// The standard texture adapter: RGBA8 images as textures on unit 0.
#include "core/VoRenderAdpStd.h"

#include "VoGLState.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstring>

namespace Vo3d {

namespace {

// Width or height of an image as a GL size; 0 when it is not one.
GLsizei texDim(float f)
{
    if (!(f >= 1.0f) || f > 65536.0f)
        return 0;
    return (GLsizei)f;
}

bool isWrapMode(unsigned w) { return w == GL_REPEAT || w == GL_CLAMP_TO_EDGE || w == GL_MIRRORED_REPEAT; }

bool isPowerOf2(float f)
{
    const unsigned n = (unsigned)f;
    return n > 0 && (n & (n - 1)) == 0;
}

bool hasNpotExt()
{
    const char* s = (const char*)glGetString(GL_EXTENSIONS);
    return s && std::strstr(s, "GL_OES_texture_npot") != nullptr;
}

} // namespace

void CTexAdpStd::resetBindCache() { VoGLState::get().forgetTextures(); }

CTexAdpStd::CTexAdpStd(const string& fname, uint32_t gen) : TGLGenStamp(gen)
{
    if (!isLive()) {
        warnDead("CTexAdpStd() [" + fname + "]");
        return;
    }
    loadFile(fname);
    keepFile(fname);
}

CTexAdpStd::CTexAdpStd(const VoImg& img, uint32_t gen) : TGLGenStamp(gen)
{
    if (!isLive()) {
        warnDead("CTexAdpStd() [image]");
        return;
    }
    m_isValid = uploadImage(img);
    keepImage(img);
}

CTexAdpStd::CTexAdpStd(const string& fname, const VoImg* pDecoded, uint32_t gen) : TGLGenStamp(gen)
{
    if (!isLive()) {
        warnDead("CTexAdpStd() [" + fname + "]");
        return;
    }
    m_sName = sFileNoPath(fname);
    keepFile(fname); // the decoded picture is not kept: the file is read again
    if (!pDecoded) {
        finishLoad(fname, false);
        return;
    }
    m_isValid = true; // as for a file that loaded, whatever the upload gives
    uploadImage(*pDecoded);
    m_sName = fname;
}

CTexAdpStd::~CTexAdpStd() { dropGL(); }

void CTexAdpStd::releaseGL()
{
    if (m_texId == 0)
        return;
    VoGLState::get().deleteTexture(m_texId);
    m_texId = 0;
}

void CTexAdpStd::setTexRepeat(bool isRepeat)
{
    const unsigned wrap = isRepeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    setWrap(wrap, wrap);
}

void CTexAdpStd::setWrap(unsigned wrapS, unsigned wrapT)
{
    if (!isWrapMode(wrapS) || !isWrapMode(wrapT))
        return;
    if (wrapS != m_wrapS || wrapT != m_wrapT)
        m_isParamDirty = true; // the next render sets the new wrap modes
    m_wrapS = wrapS;
    m_wrapT = wrapT;
}

bool CTexAdpStd::loadFile(const string& fname)
{
    return finishLoad(fname, isTexFilePVR(fname) ? loadFilePVR(fname) : loadFileOther(fname));
}

bool CTexAdpStd::finishLoad(const string& fname, bool isOk)
{
    m_isValid = isOk;
    if (isOk) {
        putTexIntoGL();
        m_aryMipData.clear(); // on the device now: no copy kept
        m_sName = fname;
    } else {
        logErr("Load Texture Failed:[" + fname + "]");
    }
    return isOk;
}

bool CTexAdpStd::loadFileOther(const string& fname)
{
    m_sName = sFileNoPath(fname);
    VoImg img;
    const bool isOk = img.loadFile(fname);
    m_isValid = isOk;
    if (isOk)
        importFromBuf(img.size(), img.getBuf());
    return isOk;
}

void CTexAdpStd::importFromBuf(const TSize& size, const BinBuf& buf)
{
    m_size = size;
    m_aryMipData.add(makeSp<TMipMapData>(size, buf));
}

unsigned int CTexAdpStd::genTexId()
{
    GLuint name = 0;
    glGenTextures(1, &name);
    return name;
}

bool CTexAdpStd::putTexIntoGL()
{
    m_texId = genTexId();
    for (const Sp<TMipMapData>& p : m_aryMipData.all()) {
        const bool isOk = m_isTexPVR ? putIntoGL_Compressed(*p) : putIntoGL(*p);
        if (!isOk)
            return false;
    }
    return true;
}

bool CTexAdpStd::uploadImage(const VoImg& img)
{
    m_size = img.size();
    m_texId = genTexId();
    return putIntoGL(m_size, img.getBuf());
}

bool CTexAdpStd::putIntoGL(const TMipMapData& rData) { return putIntoGL(rData.m_size, rData.m_buf); }

bool CTexAdpStd::putIntoGL(const TSize& size, const BinBuf& buf)
{
    const GLsizei w = texDim(size.w);
    const GLsizei h = texDim(size.h);
    // Never let the GL read past the pixel bytes, nor upload an empty image.
    if (w == 0 || h == 0 || buf.size() < (size_t)w * (size_t)h * 4 || !buf.getBuf())
        return false;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (w > maxSize || h > maxSize)
        return false;
    VoGLState::get().bindTexture2D(m_texId);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, buf.getBuf());
    const bool isOk = glGetError() == GL_NO_ERROR;
    if (isOk)
        applyParams();
    return isOk;
}

// Wrap and filter modes of the bound texture: they belong to the texture
// object, so they are set once at upload and again only when they change.
void CTexAdpStd::applyParams() const
{
    m_isParamDirty = false;
    GLint wrapS = (GLint)m_wrapS, wrapT = (GLint)m_wrapT;
    const bool isNpot = !isPowerOf2(m_size.w) || !isPowerOf2(m_size.h);
    if (isNpot && (wrapS != GL_CLAMP_TO_EDGE || wrapT != GL_CLAMP_TO_EDGE) && !hasNpotExt())
        wrapS = wrapT = GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapS);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapT);
    GLint minFilter = GL_LINEAR;
    if (m_isTexMipMap) { // never set: the engine uploads level 0 only
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.0f);
        minFilter = GL_LINEAR_MIPMAP_LINEAR;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void CTexAdpStd::render() const
{
    if (!restoreIfLost()) {
        warnDead("CTexAdpStd::render() [" + m_sName + "]");
        return;
    }
    VoGLState::get().bindTexture2D(m_texId);
    if (m_isParamDirty && m_texId != 0)
        applyParams();
}

} // namespace Vo3d
