// One GLSL program of OpenGL ES 2.0 built from two source files.
#include "core/VoRenderAdpStd.h"

#include "VoGLState.h"
#include "ctl/ctlFileIn.h"

#include <GLES2/gl2.h>

#include <iostream>
#include <iterator>
#include <memory>
#include <new>

namespace Vo3d {

namespace {

// Includes the closing null, so at most 499 characters of a compile log are reported.
constexpr int LOG_LEN = 500;

// Whole file into s; false (s untouched) when it cannot be opened. Failures
// go to standard output, not to the log.
bool readSource(const string& sFile, string& s)
{
    string sText;
    const ctl::TE_fileRead res = ctl::readWholeFile(sFile, sText);
    if (res == ctl::TE_fileRead::CannotOpen || res == ctl::TE_fileRead::NotRegular) {
        std::cout << "Error : Fail to open file '" + sFile + "'\n" << std::flush;
        return false;
    }
    s.swap(sText); // a file that opens but does not read is an empty source
    return true;
}

// Compiles one shader; logs okText at debug level or failText + info log.
void compileOne(GLuint shader, const string& sOkText, const string& sFailText)
{
    // A failure is only logged, not returned: buildShader() goes on to link, and the failed
    // compile then shows up as a failed link.
    glCompileShader(shader);
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != 0 && glIsShader(shader)) {
        logDbg(sOkText);
        return;
    }
    char compileLog[LOG_LEN] = {0};
    GLsizei returnedLen = 0;
    glGetShaderInfoLog(shader, LOG_LEN, &returnedLen, compileLog);
    // The length GL returns leaves out the closing null. A length outside 1..499 gives an empty
    // log text.
    logErr(sFailText + string(compileLog, returnedLen > 0 && returnedLen < LOG_LEN ? (size_t)returnedLen : 0));
}

string programInfoLog(GLuint program)
{
    GLint infoLen = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &infoLen);
    if (infoLen <= 0)
        return string();
    // infoLen counts the closing null: a log of 20 characters gives infoLen 21 and len 20, which
    // passes the len < infoLen test below. If the buffer cannot be allocated, only the log text is
    // lost.
    std::unique_ptr<char[]> infoLog(new (std::nothrow) char[(size_t)infoLen]);
    if (!infoLog)
        return string();
    GLsizei len = 0;
    glGetProgramInfoLog(program, infoLen, &len, infoLog.get());
    return string(infoLog.get(), len > 0 && len < infoLen ? (size_t)len : 0);
}

} // namespace

VoShader::VoShader(const string& sFileVert, const string& sFileFrag)
{
    // True means that GL objects were made, not that the program can draw: a failed link also ends
    // up here as true, and m_isLinked tells the two apart.
    m_isValid = loadFile(sFileVert, sFileFrag);
}

VoShader::~VoShader() { dropGL(); }

void VoShader::releaseGL()
{
    if (!m_isValid)
        return; // no GL object was made
    VoGLState& st = VoGLState::get();
    long curProgram = st.currentProgram();
    if (curProgram < 0) { // not known to the tracker: ask
        GLint cur = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &cur);
        curProgram = cur;
    }
    // GL puts off deleting a program while it is in use, so it is taken out of use first. Another
    // program that is current stays bound.
    if (curProgram == m_uProgram)
        unbindShader();
    // Cleared so that a second call stops at the test on top and does not delete the same names
    // twice.
    m_isValid = false;
    m_isLinked = false;
    st.deleteProgram((GLuint)m_uProgram);
    glDeleteShader((GLuint)m_uVertexShader);
    glDeleteShader((GLuint)m_uFragmentShader);
    logInfo("VoShader::~VoShader()-- Shader Released");
}

// Both sources are read before anything is released, so a file that cannot be opened leaves an
// earlier program's GL objects in place. Only the source strings may have changed by then. Returns
// true once buildShader() has run, even if compiling or linking failed.
bool VoShader::loadFile(const string& sFileVert, const string& sFileFrag)
{
    logInfo("VoShader::loadFile()-- Vert Shader    :[" + sFileVert + "]");
    logInfo("VoShader::loadFile()-- Fragment Shader:[" + sFileFrag + "]");
    if (!readSource(sFileVert, mVertexShaderStr))
        return false;
    if (!readSource(sFileFrag, mFragmentShaderStr))
        return false;
    if (!isLive()) {
        warnDead("VoShader::buildShader()");
        m_isValid = false;
        m_isLinked = false;
        return false;
    }
    // Comes after the isLive() test because it makes GL calls on names that belong to this
    // object's generation.
    releaseGL(); // a program built by an earlier call
    buildShader();
    return true;
}

void VoShader::buildShader()
{
    logInfo("VoShader::buildShader()");
    m_isValid = false;
    m_isLinked = false;
    m_uVertexShader = (int)glCreateShader(GL_VERTEX_SHADER);
    m_uFragmentShader = (int)glCreateShader(GL_FRAGMENT_SHADER);
    const char* vertexShaderCStr = mVertexShaderStr.c_str();
    const char* fragShaderCStr = mFragmentShaderStr.c_str();
    // A null length array makes GL read up to the first null character. GL copies the text, so the
    // pointers need to hold only during the call.
    glShaderSource((GLuint)m_uVertexShader, 1, &vertexShaderCStr, nullptr);
    glShaderSource((GLuint)m_uFragmentShader, 1, &fragShaderCStr, nullptr);
    compileShader();

    const GLuint program = glCreateProgram();
    m_uProgram = (int)program;
    glAttachShader(program, (GLuint)m_uVertexShader);
    glAttachShader(program, (GLuint)m_uFragmentShader);
    glLinkProgram(program);

    GLint iLinkedStatus = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &iLinkedStatus);
    if (iLinkedStatus != 0 && glIsProgram(program)) {
        m_isLinked = true;
        // m_isLinked must be set before this, since bindShader() skips a program that is not
        // linked.
        bindShader();
        logDbg("shader linked");
    } else {
        logErr("Error linking program, info: " + programInfoLog(program));
    }
    // Set after a failed link too, because releaseGL() deletes the program and both shaders only
    // when this is true.
    m_isValid = true;
}

void VoShader::compileShader()
{
    logInfo("VoShader::compileShader()");
    compileOne((GLuint)m_uVertexShader, "shader compiled", "shader not compiled, info:");
    compileOne((GLuint)m_uFragmentShader, "Fragment shader compiled", "Fragment shader not compiled, info: ");
}

// Gives -1 when the program is not linked, the generation is over or the name is not an active
// attribute. A GLSL compiler may drop an attribute the shader never uses, so a declared name can
// also give -1.
int VoShader::GetAttribLocation(string sName) const
{
    const int loc = m_isLinked && isLive() ? glGetAttribLocation((GLuint)m_uProgram, sName.c_str()) : -1;
    if (loc == -1)
        logErr("Location not found for Attri '" + sName + "'");
    return loc;
}

int VoShader::GetUniformLocation(string sName) const
{
    const int loc = m_isLinked && isLive() ? glGetUniformLocation((GLuint)m_uProgram, sName.c_str()) : -1;
    if (loc == -1)
        logErr("Location not found for Uniform '" + sName + "'");
    return loc;
}

// A program that failed to link is passed over without a message, and whatever program was in use
// before stays in use.
void VoShader::bindShader() const
{
    if (!isLive())
        warnDead("VoShader::bindShader()");
    else if (m_isLinked)
        VoGLState::get().useProgram((GLuint)m_uProgram);
}

void VoShader::unbindShader() const
{
    if (!isLive())
        warnDead("VoShader::unbindShader()");
    else
        VoGLState::get().useProgram(0);
}

} // namespace Vo3d
