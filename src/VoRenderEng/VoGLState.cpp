// The GL state tracker: drops calls that would set state already in force.
#include "VoGLState.h"

#include <GLES2/gl2.h>

#include <cstring>
#include <memory>

namespace Vo3d {

namespace {
// The tracked capabilities, in the order of VoGLState::m_caps.
constexpr unsigned K_caps[4] = {GL_DEPTH_TEST, GL_BLEND, GL_CULL_FACE, GL_SCISSOR_TEST};
} // namespace

// One tracker per thread, because a GL context is current per thread. A thread's first call starts
// with nothing known, so its first settings all reach the GL.
VoGLState& VoGLState::get()
{
    static thread_local VoGLState s_state;
    return s_state;
}

VoGLState::VoGLState()
{
    for (size_t i = 0; i < 4; i++)
        m_caps[i] = TCap{K_caps[i], false, false};
    invalidate();
}

// Marks everything as unknown without calling the GL, so the next setting of each kind is sent and
// the next query asks the GL. Needed whenever the real state may differ from the tracked one, such
// as after a context change.
void VoGLState::invalidate()
{
    m_isProgramKnown = false;
    // Cleared together with m_uniforms, whose entries it points into.
    m_pCurUniforms = nullptr;
    m_uniforms.clear();
    m_isArrayBufKnown = m_isElemBufKnown = false;
    for (TAttrib& a : m_attribs)
        a = TAttrib();
    m_isUnitKnown = false;
    for (unsigned u = 0; u < K_maxUnits; u++) {
        m_isTexKnown[u] = false;
        m_tex[u] = 0;
    }
    for (TCap& c : m_caps)
        c.m_isKnown = false;
    m_isBlendKnown = m_isClearKnown = m_isViewportKnown = m_isFbKnown = false;
}

//--------------------------------------------------------------------------
// Program and uniforms
//--------------------------------------------------------------------------

void VoGLState::useProgram(unsigned prog)
{
    // The known flag matters as much as the name: a remembered number proves nothing once the
    // state has been invalidated.
    if (m_isProgramKnown && m_program == prog)
        return;
    glUseProgram(prog);
    m_isProgramKnown = true;
    m_program = prog;
    m_pCurUniforms = nullptr;
    if (prog == 0)
        return;
    // The GL keeps uniform values in each program object, so every program has its own cache and
    // switching back to one finds its values still valid.
    for (const std::unique_ptr<TProgUniforms>& p : m_uniforms)
        if (p->m_prog == prog)
            m_pCurUniforms = p.get();
    if (!m_pCurUniforms) {
        // Entries are held by pointer, so m_pCurUniforms stays valid when the vector grows.
        m_uniforms.push_back(std::make_unique<TProgUniforms>());
        m_uniforms.back()->m_prog = prog;
        m_pCurUniforms = m_uniforms.back().get();
    }
}

void VoGLState::deleteProgram(unsigned prog)
{
    glDeleteProgram(prog);
    for (size_t i = 0; i < m_uniforms.size(); i++)
        if (m_uniforms[i]->m_prog == prog) {
            // The entry is about to be freed. With no current cache isNewUniform() returns true,
            // so uniforms for the still current program are simply sent.
            if (m_pCurUniforms == m_uniforms[i].get())
                m_pCurUniforms = nullptr;
            m_uniforms.erase(m_uniforms.begin() + (std::ptrdiff_t)i);
            break;
        }
    // A current program stays in use until another is made current; its
    // name must then not pass for a later program's.
    if (m_program == prog)
        m_isProgramKnown = false;
}

// Compares num 32-bit words with the cached value and stores them if they differ; true means the
// caller must make the GL call. Since the new value is stored before that call, a caller must not
// skip it.
bool VoGLState::isNewUniform(int loc, const void* pWords, size_t num)
{
    // Without a current program, or at a location past the cached range, nothing is remembered and
    // the value is sent each time.
    if (!m_pCurUniforms || loc >= K_maxCachedLoc)
        return true;
    std::vector<TUniform>& vals = m_pCurUniforms->m_vals;
    // Grows on demand: location 5 in an empty cache makes six entries.
    if ((size_t)loc >= vals.size())
        vals.resize((size_t)loc + 1);
    TUniform& u = vals[(size_t)loc];
    const size_t bytes = num * sizeof(uint32_t);
    // The comparison is bitwise, so 0.0 and -0.0 count as different and cost one extra call, while
    // a repeated NaN counts as equal. The word count is compared first, so a shorter old value
    // never matches a longer one.
    if (u.m_num == num && std::memcmp(u.m_words, pWords, bytes) == 0)
        return false;
    u.m_num = (uint8_t)num;
    std::memcpy(u.m_words, pWords, bytes);
    return true;
}

// A location of -1 is ignored by the GL: no call at all.
void VoGLState::uniform1f(int loc, float v)
{
    if (loc >= 0 && isNewUniform(loc, &v, 1))
        glUniform1f(loc, v);
}

void VoGLState::uniform1i(int loc, int v)
{
    if (loc >= 0 && isNewUniform(loc, &v, 1))
        glUniform1i(loc, v);
}

void VoGLState::uniform3f(int loc, float x, float y, float z)
{
    // Packed into an array so that the three floats can be compared as one block.
    const float v[3] = {x, y, z};
    if (loc >= 0 && isNewUniform(loc, v, 3))
        glUniform3f(loc, x, y, z);
}

void VoGLState::uniform4f(int loc, float x, float y, float z, float w)
{
    const float v[4] = {x, y, z, w};
    if (loc >= 0 && isNewUniform(loc, v, 4))
        glUniform4f(loc, x, y, z, w);
}

void VoGLState::uniform4fv(int loc, const float* v)
{
    if (loc >= 0 && isNewUniform(loc, v, 4))
        glUniform4fv(loc, 1, v);
}

void VoGLState::uniformMatrix3fv(int loc, const float* m)
{
    // Nine floats, compared whole: one changed element sends the full matrix.
    if (loc >= 0 && isNewUniform(loc, m, 9))
        glUniformMatrix3fv(loc, 1, GL_FALSE, m);
}

void VoGLState::uniformMatrix4fv(int loc, const float* m)
{
    if (loc >= 0 && isNewUniform(loc, m, 16))
        glUniformMatrix4fv(loc, 1, GL_FALSE, m);
}

//--------------------------------------------------------------------------
// Buffers and attribute arrays
//--------------------------------------------------------------------------

void VoGLState::bindBuffer(unsigned target, unsigned buf)
{
    const bool isArray = target == GL_ARRAY_BUFFER;
    // References pick the tracked pair for the target, so one body serves both; a target other
    // than GL_ARRAY_BUFFER is taken as the element buffer.
    bool& isKnown = isArray ? m_isArrayBufKnown : m_isElemBufKnown;
    unsigned& cur = isArray ? m_arrayBuf : m_elemBuf;
    if (isKnown && cur == buf)
        return;
    glBindBuffer(target, buf);
    isKnown = true;
    cur = buf;
}

void VoGLState::deleteBuffer(unsigned buf)
{
    // Name 0 means no buffer. The GL would ignore it, but the code below would treat it as a match
    // and forget attribute pointers needlessly.
    if (buf == 0)
        return;
    glDeleteBuffers(1, &buf);
    // The GL drops every binding of a deleted buffer back to 0.
    if (m_arrayBuf == buf)
        m_arrayBuf = 0;
    if (m_elemBuf == buf)
        m_elemBuf = 0;
    // The GL may hand the same name to a later buffer; a pointer still marked known would then
    // wrongly look up to date.
    for (TAttrib& a : m_attribs)
        if (a.m_isPtrKnown && a.m_buf == buf)
            a.m_isPtrKnown = false;
}

// An index of K_maxAttribs or more is not tracked: the call always goes to the GL.
void VoGLState::enableAttrib(unsigned idx)
{
    if (idx < K_maxAttribs && m_attribs[idx].m_isEnabledKnown && m_attribs[idx].m_isEnabled)
        return;
    glEnableVertexAttribArray(idx);
    if (idx < K_maxAttribs) {
        m_attribs[idx].m_isEnabledKnown = true;
        m_attribs[idx].m_isEnabled = true;
    }
}

void VoGLState::disableAttrib(unsigned idx)
{
    if (idx < K_maxAttribs && m_attribs[idx].m_isEnabledKnown && !m_attribs[idx].m_isEnabled)
        return;
    glDisableVertexAttribArray(idx);
    if (idx < K_maxAttribs) {
        m_attribs[idx].m_isEnabledKnown = true;
        m_attribs[idx].m_isEnabled = false;
    }
}

void VoGLState::attribPointer(unsigned idx, int size, unsigned type, bool isNormalized, int stride, size_t offset)
{
    // The GL ties a pointer to the array buffer bound at the time of the call, so it can be
    // compared only while that binding is known.
    if (idx < K_maxAttribs && m_isArrayBufKnown) {
        TAttrib& a = m_attribs[idx];
        // The buffer is part of the comparison: the same layout at offset 0 in another buffer
        // still needs a new call.
        if (a.m_isPtrKnown && a.m_buf == m_arrayBuf && a.m_size == size && a.m_type == type &&
            a.m_isNormalized == isNormalized && a.m_stride == stride && a.m_offset == offset)
            return;
        glVertexAttribPointer(idx, size, type, isNormalized ? GL_TRUE : GL_FALSE, stride, (const void*)offset);
        a.m_isPtrKnown = true;
        a.m_buf = m_arrayBuf;
        a.m_size = size;
        a.m_type = type;
        a.m_isNormalized = isNormalized;
        a.m_stride = stride;
        a.m_offset = offset;
        return;
    }
    // The pointer is set but its buffer is unknown, so the old record is dropped and the next call
    // for this index is sent.
    glVertexAttribPointer(idx, size, type, isNormalized ? GL_TRUE : GL_FALSE, stride, (const void*)offset);
    if (idx < K_maxAttribs)
        m_attribs[idx].m_isPtrKnown = false;
}

//--------------------------------------------------------------------------
// Textures
//--------------------------------------------------------------------------

void VoGLState::activeTexture(unsigned unitEnum)
{
    // GL_TEXTURE0 becomes unit 0 and GL_TEXTURE3 unit 3, the index into m_tex.
    const unsigned unit = unitEnum - GL_TEXTURE0;
    if (m_isUnitKnown && m_unit == unit)
        return;
    glActiveTexture(unitEnum);
    // A unit beyond the tracked range counts as unknown, which keeps bindTexture2D() from indexing
    // past the arrays.
    m_isUnitKnown = unit < K_maxUnits;
    m_unit = unit;
}

void VoGLState::bindTexture2D(unsigned tex)
{
    if (m_isUnitKnown && m_isTexKnown[m_unit] && m_tex[m_unit] == tex)
        return;
    glBindTexture(GL_TEXTURE_2D, tex);
    // While the unit is unknown the bind is sent but not recorded, since there is no telling which
    // slot it belongs to.
    if (m_isUnitKnown) {
        m_isTexKnown[m_unit] = true;
        m_tex[m_unit] = tex;
    }
}

void VoGLState::deleteTexture(unsigned tex)
{
    if (tex == 0)
        return;
    glDeleteTextures(1, &tex);
    // Checks every unit, not just the active one, as a texture may be bound to several.
    for (unsigned u = 0; u < K_maxUnits; u++)
        if (m_tex[u] == tex)
            m_tex[u] = 0; // the GL binds 0 where it was bound
}

// Forgets what is bound to the units but keeps the active unit, so the next bind on each unit
// reaches the GL. Serves when textures were bound without going through the tracker.
void VoGLState::forgetTextures()
{
    for (bool& b : m_isTexKnown)
        b = false;
}

//--------------------------------------------------------------------------
// Fixed-function state
//--------------------------------------------------------------------------

VoGLState::TCap* VoGLState::capOf(unsigned cap)
{
    for (TCap& c : m_caps)
        if (c.m_cap == cap)
            return &c;
    // Null means the capability is not tracked; callers then pass each request straight to the GL.
    return nullptr;
}

void VoGLState::enable(unsigned cap)
{
    TCap* c = capOf(cap);
    if (c && c->m_isKnown && c->m_isOn)
        return;
    glEnable(cap);
    if (c) {
        c->m_isKnown = true;
        c->m_isOn = true;
    }
}

// Asks the GL at most once per tracked capability: the answer is stored, so later calls to
// enable() and disable() can rely on it too.
bool VoGLState::isEnabled(unsigned cap)
{
    TCap* c = capOf(cap);
    if (c && c->m_isKnown)
        return c->m_isOn;
    const bool isOn = glIsEnabled(cap) == GL_TRUE;
    if (c) {
        c->m_isKnown = true;
        c->m_isOn = isOn;
    }
    return isOn;
}

void VoGLState::disable(unsigned cap)
{
    TCap* c = capOf(cap);
    // Known and off are tested separately, because an unknown capability may well be on and has to
    // be switched off for real.
    if (c && c->m_isKnown && !c->m_isOn)
        return;
    glDisable(cap);
    if (c) {
        c->m_isKnown = true;
        c->m_isOn = false;
    }
}

void VoGLState::blendFunc(unsigned sfactor, unsigned dfactor)
{
    // Both factors must match, as one GL call sets the pair.
    if (m_isBlendKnown && m_blendSrc == sfactor && m_blendDst == dfactor)
        return;
    glBlendFunc(sfactor, dfactor);
    m_isBlendKnown = true;
    m_blendSrc = sfactor;
    m_blendDst = dfactor;
}

void VoGLState::clearColor(float r, float g, float b, float a)
{
    const float c[4] = {r, g, b, a};
    // Compares the bits of all four components; values that are equal but stored differently only
    // cost a redundant call.
    if (m_isClearKnown && std::memcmp(c, m_clear, sizeof c) == 0)
        return;
    glClearColor(r, g, b, a);
    m_isClearKnown = true;
    std::memcpy(m_clear, c, sizeof c);
}

void VoGLState::viewport(int x, int y, int w, int h)
{
    const int v[4] = {x, y, w, h};
    if (m_isViewportKnown && std::memcmp(v, m_viewport, sizeof v) == 0)
        return;
    glViewport(x, y, w, h);
    m_isViewportKnown = true;
    std::memcpy(m_viewport, v, sizeof v);
}

void VoGLState::getClearColor(float out[4])
{
    // Reads the colour back from the GL only when it is unknown, then keeps it, so a caller can
    // save and restore it without a query each time.
    if (!m_isClearKnown) {
        glGetFloatv(GL_COLOR_CLEAR_VALUE, m_clear);
        m_isClearKnown = true;
    }
    std::memcpy(out, m_clear, sizeof m_clear);
}

void VoGLState::getViewport(int out[4])
{
    if (!m_isViewportKnown) {
        // Starts as zeros, so a query that writes nothing still leaves defined values.
        GLint v[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, v);
        for (int i = 0; i < 4; i++)
            m_viewport[i] = v[i];
        m_isViewportKnown = true;
    }
    std::memcpy(out, m_viewport, sizeof m_viewport);
}

//--------------------------------------------------------------------------
// Framebuffer
//--------------------------------------------------------------------------

void VoGLState::bindFramebuffer(unsigned fb)
{
    if (m_isFbKnown && m_fb == fb)
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    m_isFbKnown = true;
    m_fb = fb;
}

// Lets a caller remember the current framebuffer and bind it again later. The GL is asked only
// when the binding is unknown.
unsigned VoGLState::framebuffer()
{
    if (!m_isFbKnown) {
        GLint fb = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fb);
        m_fb = (unsigned)fb;
        m_isFbKnown = true;
    }
    return m_fb;
}

void VoGLState::deleteFramebuffer(unsigned fb)
{
    glDeleteFramebuffers(1, &fb);
    // Deleting the bound framebuffer makes the GL fall back to 0, so the binding stays known and a
    // later bind of 0 is dropped.
    if (m_isFbKnown && m_fb == fb)
        m_fb = 0;
}

} // namespace Vo3d
