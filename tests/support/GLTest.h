// Test helper: a GoogleTest fixture for tests that need a real OpenGL ES 2.0
// context (Mesa, headless EGL).
//
// Link the static library VoGLFixture (and VoGLRecorder first when calls are
// recorded), e.g. in tests/<area>/CMakeLists.txt:
//
//     voeng_add_test(test_x SOURCES x.cpp LIBS VoGLFixture)
//
// and derive the test fixture from votest::GLTest:
//
//     class MyGL : public votest::GLTest {};
//     TEST_F(MyGL, Draws) {
//         ... libVoEng calls ...
//         EXPECT_TRUE(votest::colorNear(readPixel(10, 10), {255, 0, 0, 255}, 2));
//     }
//
// One context with a 256 x 256 surface is created per process before the first
// test and destroyed after the last one; it is current on the main thread.
// Every GL API error raised while a test runs fails that test with the
// driver's message (GL_KHR_debug; shader compiler messages do not count), and
// after every test the GL error flag must be clear.
// Expected errors can be allowed in a scope with votest::GLErrorsAllowed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct VoHostEGL;

namespace votest {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};
std::ostream& operator<<(std::ostream& os, const Rgba& c);

// Every channel of actual within tol of expected.
::testing::AssertionResult colorNear(const Rgba& actual, const Rgba& expected, int tol);

// The process-wide context. ensure() creates it (once) and makes it current on
// the calling thread; the global test environment destroys it at the end.
class GLEnv {
public:
    static constexpr int K_width = 256;
    static constexpr int K_height = 256;
    static VoHostEGL* ensure();
    static VoHostEGL* host();
    static void destroy();
    // A real context loss: destroys the context (and its surface) and makes a
    // new one current, as a device does when the app's surface goes away.
    // Every GL object of the old context is gone; the new one hands out the
    // same names again.
    static VoHostEGL* renew();
    // Number of GL errors reported through GL_KHR_debug so far.
    static size_t errorCount();
};

// While one of these exists, GL errors reported by the driver are counted
// (count()) instead of failing the test.
class GLErrorsAllowed {
public:
    GLErrorsAllowed();
    ~GLErrorsAllowed();
    GLErrorsAllowed(const GLErrorsAllowed&) = delete;
    GLErrorsAllowed& operator=(const GLErrorsAllowed&) = delete;
    size_t count() const;
    // Reads and clears the GL error flag (glGetError until GL_NO_ERROR).
    static void drainErrorFlag();

private:
    size_t m_start;
};

// "GL_INVALID_OPERATION" and the like.
std::string glErrorName(unsigned int err);

class GLTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // RGBA of the pixel (x, y), origin bottom-left.
    static Rgba readPixel(int x, int y);
    // RGBA8 of a rectangle, bottom row first.
    static std::vector<uint8_t> readPixels(int x, int y, int w, int h);

    // Folders from the test environment, each ending in "/".
    static std::string resDir();    // $VOENG_RES_DIR
    static std::string shaderDir(); // resDir() + "VoShader/"
    static std::string dataDir();   // $VOENG_TEST_DATA
    static std::string outDir();    // $VOENG_TEST_OUT
};

} // namespace votest
