// Headless EGL/GLES 2.0 host on Mesa's surfaceless platform.
#include "VoHostEGL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

// Gives a program an off-screen OpenGL ES 2.0 context, with a pbuffer to draw into, through a
// small C interface. Each host owns its context and surface, while the display and its config are
// shared by the process and counted under a mutex: the first host opens them and the last one to
// go terminates them. A host must be made current on the drawing thread before pixels are read or
// a debug callback is installed. Failures come back as null or false, with a text kept per thread.
struct VoHostEGL {
    EGLContext ctx = EGL_NO_CONTEXT;
    EGLSurface surf = EGL_NO_SURFACE;
    int w = 0, h = 0;
    VoHostDebugFunc debugFunc = nullptr;
    void* debugUser = nullptr;
};

namespace {

thread_local std::string l_sLastErr;

// The EGL display shared by every host of the process.
std::mutex l_dpyMutex;
// Set when the host count leaves 0 and reset when it returns there, both under the mutex.
// voHostMakeCurrent reads it without the lock, relying on its live host to keep the count above 0.
EGLDisplay l_dpy = EGL_NO_DISPLAY;
EGLConfig l_cfg = nullptr;
int l_hostNum = 0;

// Returns false in every case, so callers can write "return fail(...)". eglGetError reports on the
// thread's latest EGL call, so this has to run before any further one.
bool fail(const std::string& sWhat)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", (unsigned)eglGetError());
    l_sLastErr = sWhat + " failed, EGL error " + code;
    return false;
}

// Matches whole space-separated names only. Searching "GL_KHR_debug" in "GL_KHR_debug_x
// GL_KHR_debug" rejects the first hit, because '_' follows it, and accepts the second at the end
// of the string. A null list holds nothing.
bool hasToken(const char* sList, const char* sName)
{
    if (!sList)
        return false;
    const size_t n = std::strlen(sName);
    for (const char* p = std::strstr(sList, sName); p; p = std::strstr(p + 1, sName)) {
        const bool startOk = p == sList || p[-1] == ' ';
        const bool endOk = p[n] == '\0' || p[n] == ' ';
        if (startOk && endOk)
            return true;
    }
    return false;
}

// Keeps the software rasteriser loaded after eglTerminate: its allocations
// then stay attributed to it in leak reports instead of "<unknown module>".
void keepDriverLoaded()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The first path that loads ends the search; if none does, start-up simply goes on.
        // RTLD_NODELETE is what keeps the library mapped when EGL drops its own reference.
        static const char* const k_paths[] = {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                                              "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so",
                                              "/usr/lib/dri/swrast_dri.so"};
        for (const char* p : k_paths)
            if (dlopen(p, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE))
                break;
    });
}

EGLDisplay openDisplay()
{
    // Without a display this asks for the client extensions; an EGL that cannot answer returns
    // null, which hasToken takes as "not found".
    const char* sClientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (hasToken(sClientExt, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay =
            (PFNEGLGETPLATFORMDISPLAYEXTPROC)eglGetProcAddress("eglGetPlatformDisplayEXT");
        if (getPlatformDisplay)
            return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    }
    // Other EGL implementations: their default display.
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

// Opens and initialises the shared display on the first host. Caller holds l_dpyMutex.
bool acquireDisplay()
{
    // Later hosts only raise the count and reuse the config the first one chose.
    if (l_hostNum > 0) {
        l_hostNum++;
        return true;
    }
    keepDriverLoaded();
    EGLDisplay dpy = openDisplay();
    if (dpy == EGL_NO_DISPLAY)
        return fail("eglGetPlatformDisplayEXT(surfaceless)");
    EGLint major = 0, minor = 0;
    if (!eglInitialize(dpy, &major, &minor))
        return fail("eglInitialize");
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        eglTerminate(dpy);
        return fail("eglBindAPI(EGL_OPENGL_ES_API)");
    }
    static const EGLint k_cfgAttr[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES2_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8,
                                       EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_DEPTH_SIZE, 24,
                                       EGL_NONE};
    EGLConfig cfg = nullptr;
    EGLint n = 0;
    if (!eglChooseConfig(dpy, k_cfgAttr, &cfg, 1, &n) || n < 1) {
        // The error text is taken before eglTerminate, whose own result would replace the error
        // code.
        fail("eglChooseConfig(RGBA8, depth 24, pbuffer, ES2)");
        eglTerminate(dpy);
        return false;
    }
    // The shared state is written only once every step has succeeded, so after a failure the count
    // is still 0 and the next host tries again from the start.
    l_dpy = dpy;
    l_cfg = cfg;
    l_hostNum = 1;
    return true;
}

// Caller holds l_dpyMutex.
void releaseDisplay()
{
    // With two hosts, the first release takes the count from 2 to 1 and returns; the second
    // reaches 0 and closes the display.
    if (l_hostNum <= 0 || --l_hostNum > 0)
        return;
    eglTerminate(l_dpy);
    eglReleaseThread();
    l_dpy = EGL_NO_DISPLAY;
    l_cfg = nullptr;
}

// The user parameter is the host itself, so the application's function and pointer are looked up
// at each message. A null text is passed on as "".
void GL_APIENTRY debugTrampoline(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei,
                                 const GLchar* message, const void* userParam)
{
    const VoHostEGL* host = static_cast<const VoHostEGL*>(userParam);
    if (host && host->debugFunc)
        host->debugFunc(source, type, id, severity, message ? message : "", host->debugUser);
}

} // namespace

extern "C" {

VoHostEGL* voHostCreate(int w, int h)
{
    l_sLastErr.clear();
    if (w < 1 || h < 1) {
        l_sLastErr = "voHostCreate: size must be at least 1 x 1";
        return nullptr;
    }
    // Held until return, so the display cannot be opened or terminated by another thread while
    // this host is being built.
    std::lock_guard<std::mutex> lock(l_dpyMutex);
    if (!acquireDisplay())
        return nullptr;
    VoHostEGL* host = new (std::nothrow) VoHostEGL;
    if (!host) {
        l_sLastErr = "voHostCreate: out of memory";
        releaseDisplay();
        return nullptr;
    }
    static const EGLint k_ctxAttr[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    host->ctx = eglCreateContext(l_dpy, l_cfg, EGL_NO_CONTEXT, k_ctxAttr);
    if (host->ctx == EGL_NO_CONTEXT) {
        fail("eglCreateContext(GLES 2.0)");
    } else {
        const EGLint surfAttr[] = {EGL_WIDTH, w, EGL_HEIGHT, h, EGL_NONE};
        host->surf = eglCreatePbufferSurface(l_dpy, l_cfg, surfAttr);
        if (host->surf == EGL_NO_SURFACE) {
            fail("eglCreatePbufferSurface");
            eglDestroyContext(l_dpy, host->ctx);
        } else {
            host->w = w;
            host->h = h;
            return host;
        }
    }
    // Both EGL failures end here with nothing of the host's left in EGL; the display reference
    // taken above is given back too.
    delete host;
    releaseDisplay();
    return nullptr;
}

bool voHostIsCurrent(const VoHostEGL* host)
{
    return host && host->ctx != EGL_NO_CONTEXT && eglGetCurrentContext() == host->ctx;
}

bool voHostMakeCurrent(VoHostEGL* host)
{
    if (!host) {
        l_sLastErr = "voHostMakeCurrent: no host";
        return false;
    }
    if (!eglMakeCurrent(l_dpy, host->surf, host->surf, host->ctx))
        return fail("eglMakeCurrent");
    return true;
}

bool voHostReleaseCurrent(VoHostEGL* host)
{
    if (!voHostIsCurrent(host))
        return false;
    if (!eglMakeCurrent(l_dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT))
        return fail("eglMakeCurrent(none)");
    return true;
}

void voHostDestroy(VoHostEGL* host)
{
    if (!host)
        return;
    // Comes first because EGL defers the destruction of a context that is still current.
    voHostReleaseCurrent(host);
    std::lock_guard<std::mutex> lock(l_dpyMutex);
    eglDestroySurface(l_dpy, host->surf);
    eglDestroyContext(l_dpy, host->ctx);
    delete host;
    // Last, since it may terminate the display that the two destroy calls above need.
    releaseDisplay();
}

int voHostWidth(const VoHostEGL* host) { return host ? host->w : 0; }
int voHostHeight(const VoHostEGL* host) { return host ? host->h : 0; }

bool voHostReadPixels(VoHostEGL* host, int x, int y, int w, int h, void* out)
{
    if (!voHostIsCurrent(host) || !out || w < 0 || h < 0) {
        l_sLastErr = "voHostReadPixels: host not current or bad arguments";
        return false;
    }
    // Rows are packed without padding, w * 4 bytes each; the setting stays in the context
    // afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out);
    return true;
}

bool voHostSetDebugCallback(VoHostEGL* host, VoHostDebugFunc fn, void* user)
{
    if (!voHostIsCurrent(host)) {
        l_sLastErr = "voHostSetDebugCallback: host not current";
        return false;
    }
    if (!hasToken((const char*)glGetString(GL_EXTENSIONS), "GL_KHR_debug")) {
        l_sLastErr = "voHostSetDebugCallback: GL_KHR_debug not supported";
        return false;
    }
    auto setCallback =
        (PFNGLDEBUGMESSAGECALLBACKKHRPROC)eglGetProcAddress("glDebugMessageCallbackKHR");
    if (!setCallback) {
        l_sLastErr = "voHostSetDebugCallback: glDebugMessageCallbackKHR not found";
        return false;
    }
    // Stored before the callback is installed, so that a message raised during installation
    // already finds its target.
    host->debugFunc = fn;
    host->debugUser = user;
    if (fn) {
        glEnable(GL_DEBUG_OUTPUT_KHR);
        glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS_KHR);
        setCallback(debugTrampoline, host);
    } else {
        setCallback(nullptr, nullptr);
        glDisable(GL_DEBUG_OUTPUT_KHR);
    }
    return true;
}

// The pointer refers to this thread's own string and holds only until a later host call on the
// thread changes it.
const char* voHostLastError(void) { return l_sLastErr.c_str(); }

} // extern "C"
