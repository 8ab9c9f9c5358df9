// The GL call recorder: interposes every GLES2 entry point, forwards it to
// the next definition (the real libGLESv2) and records it when asked to.
#include "GLRecorder.h"

#include <GLES2/gl2.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <sstream>
#include <type_traits>

namespace votest {
namespace detail {

// The interposed GL functions go through forward(), which calls the driver, asks isRecorded() and
// then lets record() build a GLCall and append it to l_calls. The flag and thread id are atomics,
// so a call made while nothing records costs no lock; the two vectors are only touched with
// l_mutex held.
std::atomic<bool> l_isActive{false};
std::atomic<std::thread::id> l_thread{};
std::mutex l_mutex;
std::vector<GLCall> l_calls;
std::vector<std::string> l_otherCalls; // names of calls from other threads

// Looks up the definition that follows this library in the loader's search order. A missing
// function is printed and returned as null, which forward() accepts.
template <class F> F realFunc(const char* sName)
{
    F f = reinterpret_cast<F>(dlsym(RTLD_NEXT, sName));
    if (!f)
        std::fprintf(stderr, "GLRecorder: no driver function %s\n", sName);
    return f;
}

// Whether calls of this thread belong to the record; a call of another
// thread while recording is noted by name.
bool isRecorded(const char* sName)
{
    if (!l_isActive.load())
        return false;
    // This path returns before the lock is taken, and record() locks the same non-recursive mutex
    // later.
    if (std::this_thread::get_id() == l_thread.load())
        return true;
    std::lock_guard<std::mutex> lock(l_mutex);
    l_otherCalls.push_back(sName);
    return false;
}

// Widens one argument to 64 bits. An unsigned 0xFFFFFFFF stays 4294967295 instead of turning into
// -1, and a pointer is kept only as its address; addDetails() copies what it points at.
template <class T> GLArg toArg(T v)
{
    GLArg a;
    if constexpr (std::is_pointer<T>::value) {
        a.i = (int64_t)(uintptr_t)v;
    } else if constexpr (std::is_floating_point<T>::value) {
        a.f = v;
        a.isFloat = true;
    } else {
        a.i = (int64_t)v;
    }
    return a;
}

// Turns a stored address back into a pointer, usable only while the caller's memory is valid. An
// index past the arguments reads as 0 and so gives null.
template <class T> const T* ptrArg(const GLCall& c, size_t k) { return (const T*)(uintptr_t)c.i(k); }

// For glGen* this works because the driver has already filled the array when the call is recorded.
// A null pointer or a count of zero or less adds nothing.
void addNames(GLCall& c, size_t countIdx, size_t ptrIdx)
{
    const GLuint* p = ptrArg<GLuint>(c, ptrIdx);
    for (int64_t k = 0; p && k < c.i(countIdx); k++)
        c.objs.push_back(p[k]);
}

// The count argument is in elements, not numbers: glUniform3fv with count 2 copies 2 * 3 = 6
// values. Integers fit a double exactly, so both kinds share one vector.
void addValues(GLCall& c, size_t countIdx, size_t ptrIdx, int perItem, bool isInt)
{
    const int64_t n = c.i(countIdx) * perItem;
    if (isInt) {
        const GLint* p = ptrArg<GLint>(c, ptrIdx);
        for (int64_t k = 0; p && k < n; k++)
            c.values.push_back(p[k]);
    } else {
        const GLfloat* p = ptrArg<GLfloat>(c, ptrIdx);
        for (int64_t k = 0; p && k < n; k++)
            c.values.push_back(p[k]);
    }
}

void addShaderText(GLCall& c)
{
    const GLchar* const* strs = ptrArg<const GLchar*>(c, 2);
    const GLint* lens = ptrArg<GLint>(c, 3);
    for (int64_t k = 0; strs && k < c.i(1); k++) {
        if (!strs[k])
            continue;
        // A null length array or a negative length means the string ends at its null character.
        // Otherwise the length rules, since such a string need not be terminated.
        if (lens && lens[k] >= 0)
            c.text.append(strs[k], (size_t)lens[k]);
        else
            c.text.append(strs[k]);
    }
}

void addText(GLCall& c, size_t ptrIdx)
{
    if (const char* p = ptrArg<char>(c, ptrIdx))
        c.text = p;
}

// Uniform vector functions: components per element, integer or float.
bool uniformShape(const std::string& s, int& n, bool& isInt)
{
    // In "glUniform3fv" index 9 is the size, 10 the type and 11 the 'v'. The length test keeps out
    // "glUniform1f" (11 characters) and the longer matrix names.
    if (s.size() != 12 || s.compare(0, 9, "glUniform") != 0 || s[11] != 'v')
        return false;
    n = s[9] - '0';
    isInt = s[10] == 'i';
    return n >= 1 && n <= 4;
}

// Copies what the pointer arguments of the call point at, while the call's
// memory is still valid.
void addDetails(GLCall& c)
{
    const std::string& s = c.name;
    int n = 0;
    bool isInt = false;
    // The numbers passed to the helpers are argument positions. Matrices have their pointer at 3,
    // after the transpose flag, and hold size squared values each, so glUniformMatrix4fv with
    // count 1 gives 16. Functions not listed keep just their arguments and return value.
    if (s == "glGenBuffers" || s == "glGenTextures" || s == "glGenFramebuffers" || s == "glGenRenderbuffers" ||
        s == "glDeleteBuffers" || s == "glDeleteTextures" || s == "glDeleteFramebuffers" ||
        s == "glDeleteRenderbuffers")
        addNames(c, 0, 1);
    else if (s == "glCreateShader" || s == "glCreateProgram")
        c.objs.push_back((uint32_t)c.ret);
    else if (s == "glDeleteShader" || s == "glDeleteProgram")
        c.objs.push_back(c.u(0));
    else if (uniformShape(s, n, isInt))
        addValues(c, 1, 2, n, isInt);
    else if (s == "glUniformMatrix2fv" || s == "glUniformMatrix3fv" || s == "glUniformMatrix4fv")
        addValues(c, 1, 3, (s[15] - '0') * (s[15] - '0'), false);
    else if (s == "glGetUniformLocation" || s == "glGetAttribLocation")
        addText(c, 1);
    else if (s == "glBindAttribLocation")
        addText(c, 2);
    else if (s == "glShaderSource")
        addShaderText(c);
}

// Needs args and ret in place before addDetails(), which reads both. The copying is done before
// the lock is taken, to hold it briefly.
template <class... A> void record(const char* sName, int64_t ret, A... a)
{
    GLCall c;
    c.name = sName;
    c.args = {toArg(a)...};
    c.ret = ret;
    addDetails(c);
    std::lock_guard<std::mutex> lock(l_mutex);
    // Checked again under the lock, because another thread may have stopped the record since
    // isRecorded() said yes; a late call is then dropped.
    if (l_isActive.load())
        l_calls.push_back(std::move(c));
}

template <class R> int64_t retToInt(R r)
{
    if constexpr (std::is_pointer<R>::value)
        return (int64_t)(uintptr_t)r;
    else
        return (int64_t)r;
}

// The driver runs first, so generated names and return values exist when the call is recorded.
// Parameter and argument types are deduced as separate packs, which lets them differ by a
// conversion. With no driver function the call is still recorded, and returns a zero value.
template <class R, class... P, class... A> R forward(const char* sName, R (*real)(P...), A... a)
{
    if constexpr (std::is_void<R>::value) {
        if (real)
            real(a...);
        if (isRecorded(sName))
            record(sName, 0, a...);
    } else {
        R r = real ? real(a...) : R();
        if (isRecorded(sName))
            record(sName, retToInt(r), a...);
        return r;
    }
}

} // namespace detail

//--------------------------------------------------------------------------

std::string GLCall::toStr() const
{
    std::ostringstream os;
    os << name << "(";
    for (size_t k = 0; k < args.size(); k++) {
        if (k)
            os << ", ";
        // Integers, enums and addresses print in decimal, so GL_TEXTURE_2D appears as 3553.
        if (args[k].isFloat)
            os << args[k].f;
        else
            os << args[k].i;
    }
    os << ")";
    // A zero return value is left out, as void functions store 0 too.
    if (ret)
        os << " = " << ret;
    if (!text.empty())
        os << " \"" << text.substr(0, 40) << (text.size() > 40 ? "...\"" : "\"");
    return os.str();
}

void GLRecorder::start()
{
    // The record is worthless if the driver's definitions come first: the
    // test must list VoGLRecorder before every library that links libGLESv2.
    if (dlsym(RTLD_DEFAULT, "glBindTexture") != (void*)&glBindTexture) {
        std::fprintf(stderr, "GLRecorder: not interposed; link VoGLRecorder before libGLESv2\n");
        std::abort();
    }
    std::lock_guard<std::mutex> lock(detail::l_mutex);
    detail::l_calls.clear();
    detail::l_otherCalls.clear();
    // The thread id is set before the flag, so a thread that sees recording active also sees whose
    // calls belong to it.
    detail::l_thread = std::this_thread::get_id();
    detail::l_isActive = true;
}

void GLRecorder::stop()
{
    // Taking the lock lets an append in progress finish first. The recorded calls stay readable
    // until the next start() or clear().
    std::lock_guard<std::mutex> lock(detail::l_mutex);
    detail::l_isActive = false;
}

bool GLRecorder::isActive() { return detail::l_isActive.load(); }

void GLRecorder::clear()
{
    std::lock_guard<std::mutex> lock(detail::l_mutex);
    // Names noted from other threads are kept; only start() empties them.
    detail::l_calls.clear();
}

std::vector<std::string> GLRecorder::otherThreadCalls()
{
    std::lock_guard<std::mutex> lock(detail::l_mutex);
    return detail::l_otherCalls;
}

std::vector<GLCall> GLRecorder::calls()
{
    std::lock_guard<std::mutex> lock(detail::l_mutex);
    return detail::l_calls;
}

void GLRecording::stop()
{
    // The copy is taken once, so a later recording cannot change what this object returns.
    if (m_isStopped)
        return;
    GLRecorder::stop();
    m_calls = GLRecorder::calls();
    m_isStopped = true;
}

// The reference points into this object and must not outlive it.
const std::vector<GLCall>& GLRecording::calls()
{
    stop();
    return m_calls;
}

std::vector<GLCall> GLRecording::calls(const std::string& name)
{
    std::vector<GLCall> out;
    for (const GLCall& c : calls())
        if (c.name == name)
            out.push_back(c);
    return out;
}

std::vector<std::string> GLRecording::names()
{
    std::vector<std::string> out;
    for (const GLCall& c : calls())
        out.push_back(c.name);
    return out;
}

size_t GLRecording::count(const std::string& name) { return calls(name).size(); }

std::string GLRecording::dump()
{
    std::string s;
    for (const GLCall& c : calls())
        s += c.toStr() + "\n";
    return s;
}

// Replays the calls in order, adding names on creation and removing them on deletion. If
// glGenBuffers gives 3 and 4 and glDeleteBuffers gets 3, the result is "buffer 4". A name deleted
// and generated again counts as live.
std::vector<std::string> undeletedObjects(const std::vector<GLCall>& calls)
{
    // Shaders and programs share one name space in GL.
    static const std::map<std::string, std::pair<std::string, bool>> k_kinds = {
        {"glGenBuffers", {"buffer", true}},           {"glDeleteBuffers", {"buffer", false}},
        {"glGenTextures", {"texture", true}},         {"glDeleteTextures", {"texture", false}},
        {"glGenFramebuffers", {"framebuffer", true}}, {"glDeleteFramebuffers", {"framebuffer", false}},
        {"glGenRenderbuffers", {"renderbuffer", true}}, {"glDeleteRenderbuffers", {"renderbuffer", false}},
        {"glCreateShader", {"shader/program", true}}, {"glDeleteShader", {"shader/program", false}},
        {"glCreateProgram", {"shader/program", true}}, {"glDeleteProgram", {"shader/program", false}}};
    // One set per kind, since buffer 3 and texture 3 are different objects.
    std::map<std::string, std::set<uint32_t>> live;
    for (const GLCall& c : calls) {
        auto it = k_kinds.find(c.name);
        if (it == k_kinds.end())
            continue;
        std::set<uint32_t>& names = live[it->second.first];
        for (uint32_t o : c.objs) {
            // Zero is no object: a failed glCreateShader returns it, and deleting it does nothing.
            if (o == 0)
                continue;
            if (it->second.second)
                names.insert(o);
            else
                names.erase(o);
        }
    }
    // The output is sorted by kind and then by number, not by order of creation.
    std::vector<std::string> out;
    for (const auto& kv : live)
        for (uint32_t o : kv.second)
            out.push_back(kv.first + " " + std::to_string(o));
    return out;
}

} // namespace votest

#include "GLRecorderFuncs.inc"
