// The text renderer's own GLSL ES 1.00 program.
#include "VoTextProgram.h"

#include <ctl.h>

#include "VoRenderEng/VoGLState.h"

#include <GLES2/gl2.h>

namespace Vo3d {

namespace {

// Positions are whole pixels from the viewport's bottom-left corner; texel
// coordinates are atlas pixels, scaled to 0..1 here.
const char* const K_sVert = "#version 100\n"
                            "attribute vec2 a_pos;\n"
                            "attribute vec2 a_uv;\n"
                            "uniform vec2 u_origin;\n"
                            "uniform vec2 u_halfView;\n"
                            "uniform float u_invAtlas;\n"
                            "varying vec2 v_uv;\n"
                            "void main() {\n"
                            "  gl_Position = vec4((a_pos + u_origin) / u_halfView - 1.0, 0.0, 1.0);\n"
                            "  v_uv = a_uv * u_invAtlas;\n"
                            "}\n";

const char* const K_sFrag = "#version 100\n"
                            "#ifdef GL_FRAGMENT_PRECISION_HIGH\n"
                            "precision highp float;\n"
                            "#else\n"
                            "precision mediump float;\n"
                            "#endif\n"
                            "uniform sampler2D u_tex;\n"
                            "uniform vec4 u_color;\n"
                            "varying vec2 v_uv;\n"
                            "void main() {\n"
                            "  gl_FragColor = vec4(u_color.rgb, u_color.a * texture2D(u_tex, v_uv).a);\n"
                            "}\n";

// Returns the shader even when compilation failed. The error is only logged here; linking then
// fails too, which leaves m_isLinked false and the program unusable.
GLuint compile(GLenum type, const char* src)
{
    const GLuint sh = glCreateShader(type);
    glShaderSource(sh, 1, &src, nullptr);
    glCompileShader(sh);
    GLint ok = 0;
    glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    if (!ok)
        ctl::logErr("CTextProgram: text shader did not compile");
    return sh;
}

} // namespace

CTextProgram::CTextProgram()
{
    if (!isLive()) {
        warnDead("CTextProgram()");
        return;
    }
    m_vert = compile(GL_VERTEX_SHADER, K_sVert);
    m_frag = compile(GL_FRAGMENT_SHADER, K_sFrag);
    m_program = glCreateProgram();
    glAttachShader(m_program, m_vert);
    glAttachShader(m_program, m_frag);
    // Attribute locations take effect at link time, so they must be bound before glLinkProgram().
    // CTextMesh::draw() relies on these fixed numbers and never asks the program for them.
    glBindAttribLocation(m_program, K_attrPos, "a_pos");
    glBindAttribLocation(m_program, K_attrUV, "a_uv");
    glLinkProgram(m_program);
    GLint ok = 0;
    glGetProgramiv(m_program, GL_LINK_STATUS, &ok);
    m_isLinked = ok != 0;
    if (!m_isLinked) {
        ctl::logErr("CTextProgram: text program did not link; text is not drawn");
        return;
    }
    // Uniform locations exist only once the program has linked.
    m_locHalfView = glGetUniformLocation(m_program, "u_halfView");
    m_locInvAtlas = glGetUniformLocation(m_program, "u_invAtlas");
    m_locColor = glGetUniformLocation(m_program, "u_color");
    m_locOrigin = glGetUniformLocation(m_program, "u_origin");
    // The sampler reads unit 0 (the default), where the atlas is bound.
}

CTextProgram::~CTextProgram() { dropGL(); }

bool CTextProgram::isUsable() const
{
    if (!isLive()) {
        warnDead("CTextProgram [text]");
        return false;
    }
    return m_isLinked;
}

void CTextProgram::releaseGL()
{
    if (m_program == 0)
        return;
    VoGLState& st = VoGLState::get();
    GLint cur = 0;
    // GL only flags a program for deletion while it is current. Unbinding it first, through the
    // tracker, lets it go at once and keeps the tracker from remembering a dead name.
    glGetIntegerv(GL_CURRENT_PROGRAM, &cur);
    if ((GLuint)cur == m_program)
        st.useProgram(0);
    st.deleteProgram(m_program);
    glDeleteShader(m_vert);
    glDeleteShader(m_frag);
    m_program = m_vert = m_frag = 0;
    m_isLinked = false;
}

void CTextProgram::use() const { VoGLState::get().useProgram(m_program); }

// Uniform calls act on the current program, so use() must come first, here and in the setters
// below. With w = 800 the half size is 400, and a pixel at x = 600 maps to 600 / 400 - 1 = 0.5 in
// clip space.
void CTextProgram::setViewSize(float w, float h) const { glUniform2f(m_locHalfView, w * 0.5f, h * 0.5f); }

// Must follow the atlas's current size, which changes when it grows: texel 128 is 0.25 in an atlas
// of 512 but 0.125 in one of 1024.
void CTextProgram::setAtlasSize(int size) const { glUniform1f(m_locInvAtlas, 1.0f / (float)size); }

void CTextProgram::setColor(float r, float g, float b, float a) const { glUniform4f(m_locColor, r, g, b, a); }

void CTextProgram::setOrigin(float x, float y) const { glUniform2f(m_locOrigin, x, y); }

} // namespace Vo3d
