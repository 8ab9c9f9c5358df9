// The GL test fixture: one headless context per process, GL errors fail tests.
#include "GLTest.h"

#include "VoHostEGL.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <atomic>
#include <cstdlib>
#include <iomanip>
#include <sstream>

namespace votest {
namespace {

// The one context of the process and the error bookkeeping that onDebugMessage() and
// GLErrorsAllowed share. The counters are atomic because a driver may report from a thread of its
// own.
VoHostEGL* l_pHost = nullptr;
std::atomic<size_t> l_errNum{0};
std::atomic<int> l_allowDepth{0};

// GL errors of API calls; shader compiler messages (also typed as errors by
// Mesa) are reported by the engine through its info logs instead.
void onDebugMessage(unsigned int source, unsigned int type, unsigned int, unsigned int, const char* message, void*)
{
    if (type != GL_DEBUG_TYPE_ERROR_KHR || source != GL_DEBUG_SOURCE_API_KHR)
        return;
    // Counted even when errors are allowed, since GLErrorsAllowed::count() is a difference of this
    // number.
    l_errNum++;
    if (l_allowDepth.load() == 0)
        ADD_FAILURE() << "GL error reported by the driver: " << message;
}

class GLEnvironment : public ::testing::Environment {
public:
    void SetUp() override { GLEnv::ensure(); }
    void TearDown() override { GLEnv::destroy(); }
};

// Registered when this file is linked in, i.e. whenever a test uses GLTest or GLEnv.
::testing::Environment* const l_pEnv = ::testing::AddGlobalTestEnvironment(new GLEnvironment);

// An unset variable gives an empty string and no slash, so the path does not become the root
// folder; "/res" becomes "/res/".
std::string envDir(const char* sVar)
{
    const char* p = std::getenv(sVar);
    std::string s = p ? p : "";
    if (!s.empty() && s.back() != '/')
        s += '/';
    return s;
}

} // namespace

std::ostream& operator<<(std::ostream& os, const Rgba& c)
{
    return os << "(" << (int)c.r << ", " << (int)c.g << ", " << (int)c.b << ", " << (int)c.a << ")";
}

::testing::AssertionResult colorNear(const Rgba& actual, const Rgba& expected, int tol)
{
    // The tolerance is inclusive and applies to each channel alone: 250 against 252 passes with a
    // tolerance of 2.
    auto near = [tol](uint8_t a, uint8_t b) { return std::abs((int)a - (int)b) <= tol; };
    if (near(actual.r, expected.r) && near(actual.g, expected.g) && near(actual.b, expected.b) &&
        near(actual.a, expected.a))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << actual << " is not within " << tol << " of " << expected;
}

VoHostEGL* GLEnv::ensure()
{
    (void)l_pEnv;
    // A failed creation leaves the pointer null, so the next call tries again.
    if (!l_pHost) {
        l_pHost = voHostCreate(K_width, K_height);
        if (!l_pHost) {
            ADD_FAILURE() << "no headless GL context: " << voHostLastError();
            return nullptr;
        }
    }
    // The debug callback is installed along with making the context current. If that installation
    // fails, the test fails but the context is still returned.
    if (!voHostIsCurrent(l_pHost)) {
        if (!voHostMakeCurrent(l_pHost)) {
            ADD_FAILURE() << "cannot make the GL context current: " << voHostLastError();
            return nullptr;
        }
        if (!voHostSetDebugCallback(l_pHost, onDebugMessage, nullptr))
            ADD_FAILURE() << "no GL_KHR_debug callback: " << voHostLastError();
    }
    return l_pHost;
}

VoHostEGL* GLEnv::host() { return l_pHost; }

void GLEnv::destroy()
{
    if (!l_pHost)
        return;
    if (voHostIsCurrent(l_pHost))
        voHostSetDebugCallback(l_pHost, nullptr, nullptr);
    voHostDestroy(l_pHost);
    l_pHost = nullptr;
}

// destroy() nulls the pointer, which is what makes ensure() build a new context. The error count
// carries on across the change.
VoHostEGL* GLEnv::renew()
{
    destroy();
    return ensure();
}

size_t GLEnv::errorCount() { return l_errNum.load(); }

// The depth is a counter so that scopes can nest. With 5 errors at the start and 7 now, count()
// gives 2.
GLErrorsAllowed::GLErrorsAllowed() : m_start(l_errNum.load()) { l_allowDepth++; }
GLErrorsAllowed::~GLErrorsAllowed() { l_allowDepth--; }
size_t GLErrorsAllowed::count() const { return l_errNum.load() - m_start; }

void GLErrorsAllowed::drainErrorFlag()
{
    // The limit of 32 ends the loop even if glGetError never returns GL_NO_ERROR.
    for (int k = 0; k < 32 && glGetError() != GL_NO_ERROR; k++) {
    }
}

std::string glErrorName(unsigned int err)
{
    switch (err) {
    case GL_NO_ERROR: return "GL_NO_ERROR";
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    default: {
        std::ostringstream os;
        os << "GL error 0x" << std::hex << err;
        return os.str();
    }
    }
}

void GLTest::SetUp()
{
    // A null context ends SetUp here with a fatal failure, and GoogleTest then skips the test
    // body. Draining afterwards keeps older error flags from being blamed on this test.
    ASSERT_NE(GLEnv::ensure(), nullptr);
    GLErrorsAllowed::drainErrorFlag();
}

void GLTest::TearDown()
{
    if (!GLEnv::host())
        return;
    // This check ignores GLErrorsAllowed, so a test that provokes errors on purpose has to clear
    // the flag itself, for instance with drainErrorFlag().
    for (int k = 0; k < 32; k++) {
        const GLenum err = glGetError();
        if (err == GL_NO_ERROR)
            break;
        ADD_FAILURE() << "GL error flag set after the test: " << glErrorName(err);
    }
}

Rgba GLTest::readPixel(int x, int y)
{
    std::vector<uint8_t> px = readPixels(x, y, 1, 1);
    Rgba c;
    c.r = px[0];
    c.g = px[1];
    c.b = px[2];
    c.a = px[3];
    return c;
}

std::vector<uint8_t> GLTest::readPixels(int x, int y, int w, int h)
{
    // Four bytes per pixel, so 10 x 5 needs 200. A zero or negative side gives an empty vector and
    // no read.
    std::vector<uint8_t> px((size_t)(w > 0 ? w : 0) * (size_t)(h > 0 ? h : 0) * 4, 0);
    if (!px.empty())
        voHostReadPixels(GLEnv::host(), x, y, w, h, px.data());
    return px;
}

std::string GLTest::resDir() { return envDir("VOENG_RES_DIR"); }
std::string GLTest::shaderDir() { return resDir() + "VoShader/"; }
std::string GLTest::dataDir() { return envDir("VOENG_TEST_DATA"); }
std::string GLTest::outDir() { return envDir("VOENG_TEST_OUT"); }

} // namespace votest
