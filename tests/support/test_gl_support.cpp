// Checks the GL test support itself: the headless context of the fixture, the
// error reporting, and the call recorder.
#include "GLRecorder.h"
#include "GLTest.h"
#include "VoHostEGL.h"

#include <GLES2/gl2.h>

#include <cstring>

namespace {

using votest::GLRecording;

// Empty on purpose: it gives these tests a suite name of their own, while the base class supplies
// the context and readPixel().
class GLSupport : public votest::GLTest {};

TEST_F(GLSupport, ContextIsEs2CompatibleAndDrawable)
{
    const char* sVer = (const char*)glGetString(GL_VERSION);
    ASSERT_NE(sVer, nullptr);
    // Ten characters take in the space after "ES", so an ES 1.x string such as "OpenGL ES-CM 1.1"
    // fails while the version number stays free.
    EXPECT_EQ(std::strncmp(sVer, "OpenGL ES ", 10), 0) << sVer;

    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[2], votest::GLEnv::K_width);
    EXPECT_EQ(vp[3], votest::GLEnv::K_height);
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GE(depthBits, 24);

    glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // 0.5 * 255 is 127.5, which a driver may store as 127 or 128, hence the tolerance of 1.
    EXPECT_TRUE(votest::colorNear(readPixel(5, 250), {255, 128, 0, 255}, 1));
}

TEST_F(GLSupport, ErrorsAreReportedWithTheirMessage)
{
    votest::GLErrorsAllowed allowed;
    glBindBuffer(0x1234, 0); // not a buffer target
    EXPECT_EQ(allowed.count(), 1u);
    // Counting the error left GL's own flag set. The first glGetError() returns and clears it, the
    // second shows that nothing else was pending.
    EXPECT_EQ(glGetError(), (GLenum)GL_INVALID_ENUM);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// renew() is a real context loss: the old objects are gone, the new context
// hands out the same names again and still reports GL errors.
TEST_F(GLSupport, RenewReplacesTheContext)
{
    ASSERT_NE(votest::GLEnv::renew(), nullptr); // a fresh context to compare with
    GLuint before = 0;
    glGenTextures(1, &before);
    // glGenTextures() only reserves a name; glIsTexture() turns true once the name has been bound.
    glBindTexture(GL_TEXTURE_2D, before);
    ASSERT_TRUE(glIsTexture(before));
    ASSERT_NE(votest::GLEnv::renew(), nullptr);
    EXPECT_FALSE(glIsTexture(before));
    GLuint after = 0;
    glGenTextures(1, &after);
    // Equal names are why a handle kept across a context loss is dangerous: deleting it would hit
    // the new context's object.
    EXPECT_EQ(after, before);
    glDeleteTextures(1, &after);
    votest::GLErrorsAllowed allowed;
    glEnable(0x1234);
    EXPECT_EQ(allowed.count(), 1u);
    // Nothing here reads the error glEnable() raised, so the flag is emptied before it can show up
    // in a later check.
    votest::GLErrorsAllowed::drainErrorFlag();
}

TEST(GLSupportHost, SecondHostSharesTheDisplayAndCanBeDestroyed)
{
    // This test has no fixture, so it must bring up the shared context itself.
    ASSERT_NE(votest::GLEnv::ensure(), nullptr);
    VoHostEGL* h2 = voHostCreate(16, 8);
    ASSERT_NE(h2, nullptr) << voHostLastError();
    EXPECT_EQ(voHostWidth(h2), 16);
    EXPECT_EQ(voHostHeight(h2), 8);
    ASSERT_TRUE(voHostMakeCurrent(h2));
    EXPECT_TRUE(voHostIsCurrent(h2));
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char px[4] = {0, 0, 0, 0};
    // (15, 7) is the last pixel of the 16x8 surface, so the read also shows that the clear reached
    // the far corner.
    ASSERT_TRUE(voHostReadPixels(h2, 15, 7, 1, 1, px));
    EXPECT_EQ(px[1], 255);
    // Destroying a host that is not current leaves the current one alone.
    VoHostEGL* h3 = voHostCreate(4, 4);
    ASSERT_NE(h3, nullptr);
    voHostDestroy(h3);
    EXPECT_TRUE(voHostIsCurrent(h2));
    voHostDestroy(h2);
    // Destroying the current host does not switch back to the earlier one; the ensure() below has
    // to do that.
    EXPECT_FALSE(voHostIsCurrent(votest::GLEnv::host()));
    // The first host still works once it is current again.
    ASSERT_NE(votest::GLEnv::ensure(), nullptr);
    EXPECT_TRUE(voHostIsCurrent(votest::GLEnv::host()));
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    EXPECT_EQ(voHostCreate(0, 5), nullptr);
    EXPECT_STRNE(voHostLastError(), "");
}

TEST_F(GLSupport, RecorderKeepsOrderArgumentsAndObjectNames)
{
    GLuint bufs[2] = {0, 0};
    GLRecording rec;
    glGenBuffers(2, bufs);
    glBindBuffer(GL_ARRAY_BUFFER, bufs[0]);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glDeleteBuffers(1, &bufs[0]);
    rec.stop();
    // Still deleted for real, so the context keeps no buffer, yet the record ends with bufs[1]
    // alive and undeletedObjects() has one name to report.
    glDeleteBuffers(1, &bufs[1]); // after the record: not seen

    ASSERT_EQ(rec.names(), (std::vector<std::string>{"glGenBuffers", "glBindBuffer", "glClearColor", "glDeleteBuffers"}));
    const auto& c = rec.calls();
    EXPECT_EQ(c[0].objs, (std::vector<uint32_t>{bufs[0], bufs[1]}));
    EXPECT_EQ(c[1].u(0), (uint32_t)GL_ARRAY_BUFFER);
    EXPECT_EQ(c[1].u(1), bufs[0]);
    // Arguments count from 0, so f(1) is green; 0.5 is exact in float and double.
    EXPECT_DOUBLE_EQ(c[2].f(1), 0.5);
    EXPECT_EQ(c[3].objs, (std::vector<uint32_t>{bufs[0]}));
    EXPECT_EQ(votest::undeletedObjects(c), (std::vector<std::string>{"buffer " + std::to_string(bufs[1])}));
}

TEST_F(GLSupport, RecorderCapturesUniformArraysAndShaderObjects)
{
    static const char* const k_vs = "attribute vec4 a; void main() { gl_Position = a; }";
    static const char* const k_fs = "precision mediump float; uniform vec4 u_c; void main() { gl_FragColor = u_c; }";
    GLRecording rec;
    GLuint prog = glCreateProgram();
    GLuint shaders[2] = {glCreateShader(GL_VERTEX_SHADER), glCreateShader(GL_FRAGMENT_SHADER)};
    const char* srcs[2] = {k_vs, k_fs};
    for (int k = 0; k < 2; k++) {
        glShaderSource(shaders[k], 1, &srcs[k], nullptr);
        glCompileShader(shaders[k]);
        glAttachShader(prog, shaders[k]);
    }
    glLinkProgram(prog);
    glUseProgram(prog);
    const GLint loc = glGetUniformLocation(prog, "u_c");
    const GLfloat v[4] = {1, 2, 3, 4};
    glUniform4fv(loc, 1, v);
    // A program in use is only marked for deletion, so it is unbound first.
    glUseProgram(0);
    glDeleteShader(shaders[0]);
    glDeleteProgram(prog);
    rec.stop();
    // Left out of the record like bufs[1] above, so the fragment shader is the one object reported
    // as undeleted.
    glDeleteShader(shaders[1]);

    ASSERT_EQ(rec.count("glGetUniformLocation"), 1u);
    EXPECT_EQ(rec.calls("glGetUniformLocation")[0].text, "u_c");
    EXPECT_EQ(rec.calls("glGetUniformLocation")[0].ret, loc);
    // The loop sends the vertex source first, so index 1 is the fragment source.
    EXPECT_EQ(rec.calls("glShaderSource")[1].text, k_fs);
    EXPECT_EQ(rec.calls("glUniform4fv")[0].values, (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(votest::undeletedObjects(rec.calls()),
              (std::vector<std::string>{"shader/program " + std::to_string(shaders[1])}));
}

} // namespace
