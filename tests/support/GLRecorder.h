// Test helper: records the OpenGL ES 2.0 calls a test makes, in order and with
// their arguments, while every call still reaches the real driver.
//
// The shared library VoGLRecorder defines every function of GLES2/gl2.h and
// forwards it to the driver (dlsym(RTLD_NEXT)). Link it before anything that
// pulls in libGLESv2, e.g. in a tests/<area>/CMakeLists.txt:
//
//     voeng_add_test(test_x SOURCES x.cpp LIBS VoGLRecorder VoGLFixture)
//
// Then, on the GL thread:
//
//     votest::GLRecording rec;                 // starts (cleared); stops when it goes out of scope
//     eng->initEng(sShaderDir); ...
//     EXPECT_EQ(rec.count("glBindTexture"), 1u);   // calls()/names()/count()/dump() stop it first
//     for (const votest::GLCall& c : rec.calls("glUniform1f")) ... c.i(0), c.f(1)
//     EXPECT_TRUE(votest::undeletedObjects(rec.calls()).empty());   // nothing leaked
//
// Every GL call made on the thread that started the record is recorded, the
// test's own included, so make GL queries before the record or after it
// stopped. (Filtering by caller cannot work: a library function that ends in
// a GL call may jump to it as a tail call, which then seems to come from the
// library's caller.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace votest {

// One argument: integers, enums, booleans and pointers in i, floats in f.
struct GLArg {
    int64_t i = 0;
    double f = 0.0;
    bool isFloat = false;
};

struct GLCall {
    std::string name;
    std::vector<GLArg> args;
    int64_t ret = 0;             // return value (0 for void functions)
    std::vector<uint32_t> objs;  // object names generated, created or deleted by the call
    std::vector<double> values;  // contents of the array of glUniform*v / glUniformMatrix*fv
    std::string text;            // glGet*Location name; glShaderSource text joined

    int64_t i(size_t k) const { return k < args.size() ? args[k].i : 0; }
    uint32_t u(size_t k) const { return (uint32_t)i(k); }
    double f(size_t k) const { return k < args.size() ? (args[k].isFloat ? args[k].f : (double)args[k].i) : 0.0; }
    // "glBindTexture(0xde1, 5)"-like text for failure messages.
    std::string toStr() const;
};

class GLRecorder {
public:
    // Clears the record and starts recording the calls of the calling thread.
    static void start();
    static void stop();
    static bool isActive();
    static void clear();
    static std::vector<GLCall> calls();
    // Names of the GL calls other threads made while recording, in order.
    static std::vector<std::string> otherThreadCalls();
};

// Starts recording on construction and stops on destruction; a copy of the
// record is taken by stop() (or by the accessors, which stop first).
class GLRecording {
public:
    GLRecording() { GLRecorder::start(); }
    ~GLRecording() { GLRecorder::stop(); }
    GLRecording(const GLRecording&) = delete;
    GLRecording& operator=(const GLRecording&) = delete;

    void stop();
    const std::vector<GLCall>& calls();
    std::vector<GLCall> calls(const std::string& name);
    std::vector<std::string> names();
    size_t count(const std::string& name);
    // The whole record, one call per line.
    std::string dump();

private:
    bool m_isStopped = false;
    std::vector<GLCall> m_calls;
};

// Objects that the recorded calls generated or created (buffers, textures,
// framebuffers, renderbuffers, shaders, programs) and did not delete, as
// texts like "buffer 3". Deletions of names made before the record are ignored.
std::vector<std::string> undeletedObjects(const std::vector<GLCall>& calls);

} // namespace votest
