// The shader program on the real driver: loading, failures, lookups, release.
#include "GLRecorder.h"
#include "RenderTestUtil.h"

#include <memory>

namespace {

using namespace Vo3d;
using votest::GLRecording;

// Both names are used in main(), because a linker may drop unused ones and their lookups would
// then answer -1.
const char* const k_vertOk = "attribute vec4 a_vert;\n"
                             "uniform mat4 u_matProj;\n"
                             "void main() { gl_Position = u_matProj * a_vert; }\n";
const char* const k_fragOk = "precision mediump float;\n"
                             "uniform vec4 u_color;\n"
                             "void main() { gl_FragColor = u_color; }\n";
const char* const k_fragBad = "precision mediump float;\n"
                              "void main() { gl_FragColor = vec4(1.0) }\n"; // missing ';'

// Builds VoShader objects directly: the base fixture opens a context generation without starting
// the engine, so the programs made here are the test's own.
class ShaderTest : public rtest::GenTest {
protected:
    // Returns the folder with its trailing slash, so callers append K_sFileVert or K_sFileFrag
    // directly. Tests that pass the same name rewrite the same files.
    std::string dir(const std::string& sName, const std::string& sVert, const std::string& sFrag)
    {
        return rtest::writeShaderDir(outDir(), sName, sVert, sFrag);
    }
    // Keeps the first line of each log entry, since a driver's info text may span several. An
    // entry without a newline stays whole, because find() then gives npos.
    static std::vector<std::string> stripped(const votest::LogCapture& cap)
    {
        std::vector<std::string> out;
        for (const std::string& l : cap.lines())
            out.push_back(l.substr(0, l.find('\n')));
        return out;
    }
};

TEST_F(ShaderTest, MissingFileWritesOneLineAndMakesNoGLObject)
{
    const std::string sDir = dir("shader_ok", k_vertOk, k_fragOk);
    const std::string sNone = outDir() + "no_such_dir/none.vsh";
    // named is the path the error must report. The vertex file is read first, so with both missing
    // only its path appears.
    struct Case {
        std::string vert, frag, named;
    } cases[] = {
        {sNone, sDir + K_sFileFrag, sNone},
        {sNone, sNone + "2", sNone}, // the fragment file is never opened
        {sDir + K_sFileVert, sNone, sNone},
    };
    for (const Case& c : cases) {
        votest::LogCapture cap;
        GLRecording rec;
        // The open error goes to standard output and not to the log, so it needs a capture of its
        // own. The log still holds both paths, as they are written before either file is opened.
        testing::internal::CaptureStdout();
        std::unique_ptr<VoShader> sh = std::make_unique<VoShader>(c.vert, c.frag);
        const std::string sOut = testing::internal::GetCapturedStdout();
        EXPECT_EQ(sOut, "Error : Fail to open file '" + c.named + "'\n");
        EXPECT_FALSE(sh->isValid());
        EXPECT_FALSE(sh->isLinked());
        EXPECT_EQ(stripped(cap), (std::vector<std::string>{"ctl:INFO:VoShader::loadFile()-- Vert Shader    :[" + c.vert + "]",
                                                           "ctl:INFO:VoShader::loadFile()-- Fragment Shader:[" + c.frag + "]"}));
        // The destructor must run while rec is still recording; otherwise a stray delete of name 0
        // would go unnoticed.
        sh.reset(); // an invalid program makes no GL call at all
        EXPECT_EQ(rec.calls().size(), 0u) << rec.dump();
    }
}

TEST_F(ShaderTest, CompileErrorIsLoggedInOrderAndRaisesNoGLError)
{
    const std::string sDir = dir("shader_bad", k_vertOk, k_fragBad);
    votest::LogCapture cap;
    // Lets the DEBUG line of the successful vertex compile through, which is one of the seven
    // entries counted below.
    cap.setLogLevel(ctl::L_DBG);
    VoShader sh(sDir + K_sFileVert, sDir + K_sFileFrag);
    // Valid means that the files were read and a program object was made; only isLinked() tells
    // whether it can draw.
    EXPECT_TRUE(sh.isValid());
    EXPECT_FALSE(sh.isLinked());
    const std::vector<std::string> lines = stripped(cap);
    // Two paths, build, compile, vertex success, fragment failure and link failure make seven. The
    // check is fatal because the lines are indexed next.
    ASSERT_EQ(lines.size(), 7u) << cap.text();
    EXPECT_EQ(lines[0], "ctl:INFO:VoShader::loadFile()-- Vert Shader    :[" + sDir + K_sFileVert + "]");
    EXPECT_EQ(lines[1], "ctl:INFO:VoShader::loadFile()-- Fragment Shader:[" + sDir + K_sFileFrag + "]");
    EXPECT_EQ(lines[2], "ctl:INFO:VoShader::buildShader()");
    EXPECT_EQ(lines[3], "ctl:INFO:VoShader::compileShader()");
    EXPECT_EQ(lines[4], "ctl:DEBUG:shader compiled");
    // rfind() with position 0 matches only at the start, which makes it a prefix test; the text
    // after it depends on the driver. The size check then requires that the driver's message is
    // not empty.
    EXPECT_EQ(lines[5].rfind("ctl:ERROR:Fragment shader not compiled, info: ", 0), 0u) << lines[5];
    EXPECT_GT(lines[5].size(), std::string("ctl:ERROR:Fragment shader not compiled, info: ").size());
    EXPECT_EQ(lines[6].rfind("ctl:ERROR:Error linking program, info: ", 0), 0u) << lines[6];

    // Never made current; lookups answer -1 without a GL call (and so without a GL error).
    GLint cur = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &cur);
    EXPECT_NE(cur, (GLint)sh.getProgram());
    cap.clear();
    // Starts after the direct query above, so that only calls made by the two lookups could be
    // counted.
    GLRecording rec;
    EXPECT_EQ(sh.GetUniformLocation("u_color"), -1);
    EXPECT_EQ(sh.GetAttribLocation("a_vert"), -1);
    EXPECT_EQ(rec.calls().size(), 0u) << rec.dump();
    EXPECT_EQ(cap.count("Location not found for Uniform 'u_color'"), 1u);
    EXPECT_EQ(cap.count("Location not found for Attri 'a_vert'"), 1u);
}

TEST_F(ShaderTest, VertexCompileErrorStillCompilesTheFragmentShader)
{
    // The integer assigned to the vec4 gl_Position is a type error, so this stage fails while the
    // fragment source is good.
    const std::string sDir = dir("shader_badvert", "void main() { gl_Position = 1; }\n", k_fragOk);
    votest::LogCapture cap;
    cap.setLogLevel(ctl::L_DBG);
    VoShader sh(sDir + K_sFileVert, sDir + K_sFileFrag);
    EXPECT_TRUE(sh.isValid());
    // The "ctl:ERROR:" prefix ties the match to the vertex message; the fragment one has
    // "Fragment" in between and would not count.
    EXPECT_EQ(cap.count("ctl:ERROR:shader not compiled, info:"), 1u) << cap.text();
    EXPECT_EQ(cap.count("ctl:DEBUG:Fragment shader compiled"), 1u) << cap.text();
    EXPECT_EQ(cap.count("Error linking program, info: "), 1u);
}

TEST_F(ShaderTest, EmptySourcesAreBuiltAndReported)
{
    // An empty file opens and reads without error, so unlike a missing one it gets as far as the
    // compiler and yields a valid but unlinked program.
    const std::string sDir = dir("shader_empty", "", "");
    votest::LogCapture cap;
    VoShader sh(sDir + K_sFileVert, sDir + K_sFileFrag);
    EXPECT_TRUE(sh.isValid());
    EXPECT_FALSE(sh.isLinked());
    // Without the level prefix this text is part of both stage messages, hence two.
    EXPECT_EQ(cap.count("shader not compiled, info:"), 2u) << cap.text(); // vertex and fragment
    EXPECT_EQ(cap.count("Error linking program, info: "), 1u);
}

TEST_F(ShaderTest, LinkedProgramIsCurrentAndAnswersLookups)
{
    const std::string sDir = dir("shader_ok", k_vertOk, k_fragOk);
    VoShader sh(sDir + K_sFileVert, sDir + K_sFileFrag);
    ASSERT_TRUE(sh.isValid());
    ASSERT_TRUE(sh.isLinked());
    GLint cur = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &cur);
    // Loading leaves the new program current, with no bindShader() call needed.
    EXPECT_EQ(cur, (GLint)sh.getProgram());
    EXPECT_EQ(sh.GetAttribLocation("a_vert"), glGetAttribLocation(sh.getProgram(), "a_vert"));
    EXPECT_GE(sh.GetUniformLocation("u_color"), 0);

    // An unknown name: -1 and one error line per lookup, each asking the GL.
    votest::LogCapture cap;
    // Misses are not remembered: the same unknown uniform asked twice gives two GL calls and two
    // error lines.
    GLRecording rec;
    EXPECT_EQ(sh.GetUniformLocation("u_none"), -1);
    EXPECT_EQ(sh.GetUniformLocation("u_none"), -1);
    EXPECT_EQ(sh.GetAttribLocation("a_none"), -1);
    EXPECT_EQ(rec.count("glGetUniformLocation"), 2u);
    EXPECT_EQ(rec.count("glGetAttribLocation"), 1u);
    EXPECT_EQ(cap.count("ctl:ERROR:Location not found for Uniform 'u_none'"), 2u);
    EXPECT_EQ(cap.count("ctl:ERROR:Location not found for Attri 'a_none'"), 1u);

    sh.unbindShader();
    glGetIntegerv(GL_CURRENT_PROGRAM, &cur);
    EXPECT_EQ(cur, 0);
    sh.bindShader();
    glGetIntegerv(GL_CURRENT_PROGRAM, &cur);
    EXPECT_EQ(cur, (GLint)sh.getProgram());
}

TEST_F(ShaderTest, DestructionDeletesProgramBeforeShaders)
{
    const std::string sDir = dir("shader_ok", k_vertOk, k_fragOk);
    GLRecording rec;
    auto sh = std::make_unique<VoShader>(sDir + K_sFileVert, sDir + K_sFileFrag);
    // The name is read now because the object is gone when glIsProgram() is asked at the end.
    const GLuint prog = sh->getProgram();
    // Opened after construction, so it holds only what the destructor writes.
    votest::LogCapture cap;
    sh.reset();
    EXPECT_EQ(cap.count("ctl:INFO:VoShader::~VoShader()-- Shader Released"), 1u);
    std::vector<std::string> deletes;
    for (const std::string& n : rec.names())
        if (n == "glDeleteProgram" || n == "glDeleteShader" || n == "glUseProgram")
            deletes.push_back(n);
    // glUseProgram: once when it was made current, once (0) before the deletes.
    EXPECT_EQ(deletes, (std::vector<std::string>{"glUseProgram", "glUseProgram", "glDeleteProgram", "glDeleteShader",
                                                 "glDeleteShader"}));
    // Unbinding has to come first: GL only flags a program for deletion while it is current, and
    // glIsProgram() would still answer true below.
    EXPECT_EQ(rec.calls("glUseProgram")[1].u(0), 0u);
    EXPECT_TRUE(votest::undeletedObjects(rec.calls()).empty());
    EXPECT_FALSE(glIsProgram(prog));
}

TEST_F(ShaderTest, DestroyingANonCurrentProgramLeavesTheCurrentOne)
{
    const std::string sDir = dir("shader_ok", k_vertOk, k_fragOk);
    auto first = std::make_unique<VoShader>(sDir + K_sFileVert, sDir + K_sFileFrag);
    VoShader second(sDir + K_sFileVert, sDir + K_sFileFrag); // now current
    // The destructor may unbind only its own program. A plain glUseProgram(0) here would leave the
    // second one alive but not current, and later draws would have no program.
    first.reset();
    GLint cur = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &cur);
    EXPECT_EQ(cur, (GLint)second.getProgram());
}

TEST_F(ShaderTest, SecondLoadReplacesTheProgramAndAFailedOneKeepsIt)
{
    const std::string sDir = dir("shader_ok", k_vertOk, k_fragOk);
    // Declared outside the inner block so that the destructor of sh is recorded too, which the
    // check for undeleted objects relies on.
    GLRecording rec;
    {
        VoShader sh(sDir + K_sFileVert, sDir + K_sFileFrag);
        const GLuint first = sh.getProgram();
        ASSERT_TRUE(sh.loadFile(sDir + K_sFileVert, sDir + K_sFileFrag));
        EXPECT_TRUE(sh.isValid());
        EXPECT_TRUE(sh.isLinked());
        EXPECT_NE(sh.getProgram(), first);
        // A successful reload frees the old program at once; it does not wait for the destructor.
        EXPECT_FALSE(glIsProgram(first));
        GLint cur = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &cur);
        EXPECT_EQ(cur, (GLint)sh.getProgram());

        const GLuint second = sh.getProgram();
        // Keeps the expected open error out of the test output; its text is checked in the
        // missing-file test.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(sh.loadFile(outDir() + "none.vsh", sDir + K_sFileFrag));
        testing::internal::GetCapturedStdout();
        // A load that fails at reading the files touches nothing: the previous program stays valid
        // under the same name.
        EXPECT_TRUE(sh.isValid());
        EXPECT_EQ(sh.getProgram(), second);
        EXPECT_TRUE(glIsProgram(second));
    }
    rec.stop();
    // One program from the constructor and one from the successful reload; the failed load never
    // got as far as creating a third.
    EXPECT_EQ(rec.count("glCreateProgram"), 2u);
    EXPECT_TRUE(votest::undeletedObjects(rec.calls()).empty()) << rec.dump();
}

} // namespace
