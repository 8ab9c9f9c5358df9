/* Headless OpenGL ES 2.0 host: an EGL display on Mesa's surfaceless platform,
 * a GLES 2.0 context and a pbuffer drawing surface (RGBA8, depth 24) of a
 * given size. Used by tests, tools and the Java test host; never part of
 * libVoEng.so, which makes no EGL call.
 *
 * Usage (all calls on the thread that will draw):
 *
 *     VoHostEGL* h = voHostCreate(256, 256);    // NULL on failure, see voHostLastError()
 *     if (!h || !voHostMakeCurrent(h)) ...      // the context is current on this thread
 *     ... GL calls, libVoEng drawing ...
 *     voHostReadPixels(h, 0, 0, 256, 256, buf); // RGBA8, bottom row first
 *     voHostDestroy(h);                         // releases it if current, then frees it
 *
 * Several hosts may exist at once; they share one EGL display, which is
 * terminated when the last host is destroyed. voHostCreate keeps Mesa's
 * software driver loaded for the life of the process, so leak checkers can
 * attribute the driver's own allocations to it.
 *
 * voHostSetDebugCallback() installs a GL_KHR_debug message callback on the
 * current context (synchronous: it runs inside the GL call that raised it).
 */
#ifndef VO_HOST_EGL_H
#define VO_HOST_EGL_H

#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VoHostEGL VoHostEGL;

/* A message of GL_KHR_debug: source, type (GL_DEBUG_TYPE_ERROR_KHR for GL
 * errors), id, severity, NUL-terminated text, and the user pointer. */
typedef void (*VoHostDebugFunc)(unsigned int source, unsigned int type, unsigned int id,
                                unsigned int severity, const char* message, void* user);

/* Creates the context and a w x h pbuffer (w, h >= 1); not yet current. */
VoHostEGL* voHostCreate(int w, int h);
/* Makes the host's context and surface current on the calling thread. */
bool voHostMakeCurrent(VoHostEGL* host);
/* Releases the host's context from the calling thread if it is current there. */
bool voHostReleaseCurrent(VoHostEGL* host);
/* Whether the host's context is current on the calling thread. */
bool voHostIsCurrent(const VoHostEGL* host);
/* Releases (if current on this thread) and destroys the context and surface.
 * Must not be called while the context is current on another thread. NULL is ignored. */
void voHostDestroy(VoHostEGL* host);

int voHostWidth(const VoHostEGL* host);
int voHostHeight(const VoHostEGL* host);

/* glReadPixels of the given rectangle as RGBA8, bottom row first, into out
 * (w * h * 4 bytes). The host must be current. */
bool voHostReadPixels(VoHostEGL* host, int x, int y, int w, int h, void* out);

/* Installs fn (NULL removes it) as the GL_KHR_debug callback of the current
 * context and enables synchronous debug output. False when the host is not
 * current or the driver lacks GL_KHR_debug. */
bool voHostSetDebugCallback(VoHostEGL* host, VoHostDebugFunc fn, void* user);

/* Text of the last failure of this thread ("" if none). */
const char* voHostLastError(void);

#ifdef __cplusplus
}
#endif

#endif /* VO_HOST_EGL_H */
