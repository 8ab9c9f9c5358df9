// The vertex buffer of one laid-out text.
#include "VoTextMesh.h"

#include "VoRenderEng/VoGLState.h"
#include "VoTextProgram.h"

#include <GLES2/gl2.h>

namespace Vo3d {

CTextMesh::~CTextMesh() { dropGL(); }

void CTextMesh::releaseGL()
{
    if (m_vbo != 0)
        VoGLState::get().deleteBuffer(m_vbo);
    // Zero marks the name as gone, so a repeated release deletes nothing and a later build()
    // generates a fresh one.
    m_vbo = 0;
}

void CTextMesh::build(CTextFont& font, const string& sText, int px, std::vector<TTextVert>& scratch)
{
    m_pFont = &font;
    m_sText = sText;
    m_px = px;
    scratch.clear();
    font.layout(sText, px, scratch);
    // Read only after layout(), which may itself empty the atlas: the value from before would make
    // this new mesh look stale at once.
    m_atlasGen = font.atlas().generation();
    m_vertNum = scratch.size();
    if (m_vertNum == 0)
        return;
    if (!isLive()) {
        warnDead("CTextMesh::build() [" + sText + "]");
        // Nothing was uploaded, so the count goes back to zero and draw() returns at its first
        // test.
        m_vertNum = 0;
        return;
    }
    if (m_vbo == 0)
        glGenBuffers(1, &m_vbo);
    VoGLState::get().bindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(m_vertNum * sizeof(TTextVert)), scratch.data(), GL_STATIC_DRAW);
}

void CTextMesh::draw() const
{
    if (m_vertNum == 0)
        return;
    if (!isLive()) {
        warnDead("CTextMesh::draw() [" + m_sText + "]");
        return;
    }
    VoGLState& st = VoGLState::get();
    st.bindBuffer(GL_ARRAY_BUFFER, m_vbo);
    const int stride = (int)sizeof(TTextVert);
    st.attribPointer(CTextProgram::K_attrPos, 2, GL_FLOAT, false, stride, 0);
    // Vertices are interleaved as x, y, u, v: with 4-byte floats they lie 16 bytes apart and the
    // texture coordinate starts at byte 8.
    st.attribPointer(CTextProgram::K_attrUV, 2, GL_FLOAT, false, stride, 2 * sizeof(float));
    glDrawArrays(GL_TRIANGLES, 0, (GLsizei)m_vertNum);
}

} // namespace Vo3d
