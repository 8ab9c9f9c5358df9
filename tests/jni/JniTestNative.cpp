// Native side of the Java test host (class com.quorvel.VoEngTest.TestNative):
// plays the application's start-up code (registers the test VoApp through
// VoEngJNI::setVoAppInstance), owns the headless GLES context of the
// rendering thread, reads pixels and GL state back, and captures standard
// output and standard error so the host can check log records step by step.
#include "JniTestApp.h"
#include "StdTap.h"

#include <VoEngJNI.h>
#include <VoHostEGL.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

using votest::JniTestApp;

namespace {

// The application object lives for the whole process, as on a device.
JniTestApp* testApp()
{
    // The static is initialised once, so each caller gets the same address and registering again
    // hands over the same object. It is never deleted.
    static JniTestApp* s_pApp = new (std::nothrow) JniTestApp();
    return s_pApp;
}

// Set by createContext and cleared by destroyContext; non-null blocks a second createContext.
VoHostEGL* l_pHost = nullptr;
std::unique_ptr<votest::StdTap> l_pTapOut, l_pTapErr;

// GL_KHR_debug messages of type error, collected until taken.
std::mutex l_mtxGlErr;
std::string l_sGlErrors;

void onGlDebug(unsigned int, unsigned int type, unsigned int, unsigned int, const char* message, void*)
{
    if (type != GL_DEBUG_TYPE_ERROR_KHR)
        return;
    // A GL driver may deliver debug messages from a thread of its own, so the text shares a lock
    // with takeGlDebugErrors.
    std::lock_guard<std::mutex> lock(l_mtxGlErr);
    l_sGlErrors += std::string(message ? message : "") + "\n";
}

// Copies raw bytes rather than making a Java string, so NUL bytes and invalid UTF-8 reach the host
// unchanged. If the array cannot be allocated, the result is null with a Java exception pending,
// and the copy is skipped.
jbyteArray toJBytes(JNIEnv* env, const std::string& s)
{
    jbyteArray a = env->NewByteArray((jsize)s.size());
    if (a != nullptr)
        env->SetByteArrayRegion(a, 0, (jsize)s.size(), reinterpret_cast<const jbyte*>(s.data()));
    return a;
}

// Names 1..K_maxGlName of each kind that are still alive in the context.
const GLuint K_maxGlName = 1024;

// Needs a current context on the calling thread. Buffers and textures have separate name spaces,
// so buffer 1 and texture 1 count as two. A name that was generated but never bound is not
// counted, and neither is a name above K_maxGlName. The result is best compared with an earlier
// count from the same context.
int countLiveGlNames()
{
    int n = 0;
    for (GLuint id = 1; id <= K_maxGlName; id++)
        n += (glIsProgram(id) ? 1 : 0) + (glIsShader(id) ? 1 : 0) + (glIsBuffer(id) ? 1 : 0) +
             (glIsTexture(id) ? 1 : 0);
    return n;
}

} // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_quorvel_VoEngTest_TestNative_registerApp(JNIEnv*, jclass)
{
    Vo3d::VoEngJNI::setVoAppInstance(testApp());
}

JNIEXPORT void JNICALL Java_com_quorvel_VoEngTest_TestNative_registerNull(JNIEnv*, jclass)
{
    Vo3d::VoEngJNI::setVoAppInstance(nullptr);
}

JNIEXPORT jlong JNICALL Java_com_quorvel_VoEngTest_TestNative_appAddress(JNIEnv*, jclass)
{
    // Going through uintptr_t widens a 32-bit address without sign extension: 0x80000000 stays
    // positive in the jlong.
    return (jlong)(uintptr_t)testApp();
}

JNIEXPORT jbyteArray JNICALL Java_com_quorvel_VoEngTest_TestNative_appPathRes(JNIEnv* env, jclass)
{
    return toJBytes(env, testApp()->m_cfg.m_sPathRes);
}

JNIEXPORT jbyteArray JNICALL Java_com_quorvel_VoEngTest_TestNative_appPathDoc(JNIEnv* env, jclass)
{
    return toJBytes(env, testApp()->m_cfg.m_sPathDoc);
}

JNIEXPORT jbyteArray JNICALL Java_com_quorvel_VoEngTest_TestNative_lastCmd(JNIEnv* env, jclass)
{
    return toJBytes(env, testApp()->lastCmd());
}

JNIEXPORT jint JNICALL Java_com_quorvel_VoEngTest_TestNative_appInitCount(JNIEnv*, jclass)
{
    return testApp()->initCount();
}

JNIEXPORT jint JNICALL Java_com_quorvel_VoEngTest_TestNative_windowInitCount(JNIEnv*, jclass)
{
    auto pWin = testApp()->window();
    // -1 means the application has not created its window yet, while 0 means the window exists but
    // has not started.
    return pWin ? pWin->initCount() : -1;
}

JNIEXPORT jint JNICALL Java_com_quorvel_VoEngTest_TestNative_sceneUpdateCount(JNIEnv*, jclass)
{
    auto pWin = testApp()->window();
    return pWin ? pWin->updateCount() : -1;
}

JNIEXPORT jfloat JNICALL Java_com_quorvel_VoEngTest_TestNative_lastDeltaT(JNIEnv*, jclass)
{
    auto pWin = testApp()->window();
    return pWin ? pWin->lastDeltaT() : -1.0f;
}

JNIEXPORT jfloatArray JNICALL Java_com_quorvel_VoEngTest_TestNative_windowSize(JNIEnv* env, jclass)
{
    auto pWin = testApp()->window();
    // Both sizes are -1 until the window exists, so the host gets an array of two in either case.
    const jfloat wh[2] = {pWin ? pWin->size().w : -1.0f, pWin ? pWin->size().h : -1.0f};
    jfloatArray a = env->NewFloatArray(2);
    if (a != nullptr)
        env->SetFloatArrayRegion(a, 0, 2, wh);
    return a;
}

JNIEXPORT jboolean JNICALL Java_com_quorvel_VoEngTest_TestNative_engineEnabled(JNIEnv*, jclass)
{
    return Vo3d::VoEng::getInstance()->isEnabled() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_quorvel_VoEngTest_TestNative_createContext(JNIEnv*, jclass, jint w, jint h)
{
    // One context at a time: a second call returns false and leaves the first context in place.
    if (l_pHost != nullptr)
        return JNI_FALSE;
    l_pHost = voHostCreate(w, h);
    // When only making the context current fails, l_pHost stays set, so destroyContext has to run
    // before another attempt.
    if (l_pHost == nullptr || !voHostMakeCurrent(l_pHost))
        return JNI_FALSE;
    voHostSetDebugCallback(l_pHost, onGlDebug, nullptr);
    return JNI_TRUE;
}

JNIEXPORT void JNICALL Java_com_quorvel_VoEngTest_TestNative_destroyContext(JNIEnv*, jclass)
{
    voHostDestroy(l_pHost);
    l_pHost = nullptr;
}

JNIEXPORT jbyteArray JNICALL Java_com_quorvel_VoEngTest_TestNative_readPixels(JNIEnv* env, jclass, jint x, jint y,
                                                                             jint w, jint h)
{
    // Without a context, or with an empty rectangle, the host gets null rather than an empty
    // array.
    if (l_pHost == nullptr || w <= 0 || h <= 0)
        return nullptr;
    // Four bytes per pixel, so a 2 by 3 rectangle takes 24 bytes. The casts come before the
    // multiplication so that the product is not computed in jint.
    std::string buf((size_t)w * (size_t)h * 4, '\0');
    if (!voHostReadPixels(l_pHost, x, y, w, h, &buf[0]))
        return nullptr;
    return toJBytes(env, buf);
}

JNIEXPORT jint JNICALL Java_com_quorvel_VoEngTest_TestNative_glError(JNIEnv*, jclass)
{
    // glGetError also clears the flag it returns, so a second call does not repeat the same error.
    // The host has to call until it gets 0 to know that none is left.
    return (jint)glGetError();
}

JNIEXPORT jstring JNICALL Java_com_quorvel_VoEngTest_TestNative_takeGlDebugErrors(JNIEnv* env, jclass)
{
    std::lock_guard<std::mutex> lock(l_mtxGlErr);
    std::string s;
    // Swapping with an empty string hands over the collected text and resets it under one lock, so
    // each message is reported once and none is lost between reading and clearing.
    s.swap(l_sGlErrors);
    return env->NewStringUTF(s.c_str());
}

JNIEXPORT jint JNICALL Java_com_quorvel_VoEngTest_TestNative_liveGlNames(JNIEnv*, jclass)
{
    return countLiveGlNames();
}

// Captures standard output and standard error into files named
// jsPrefix + "out-" / "err-" + six random characters.
JNIEXPORT jboolean JNICALL Java_com_quorvel_VoEngTest_TestNative_tapStart(JNIEnv* env, jclass, jstring jsPrefix)
{
    const char* cs = jsPrefix ? env->GetStringUTFChars(jsPrefix, nullptr) : nullptr;
    // The prefix is copied here because the characters are released before the taps use it. A null
    // prefix, or one whose characters cannot be had, falls back to the default path.
    const std::string sPrefix = cs ? cs : "/tmp/voeng-jni-";
    if (cs)
        env->ReleaseStringUTFChars(jsPrefix, cs);
    l_pTapOut.reset(new (std::nothrow) votest::StdTap(1, sPrefix + "out-"));
    l_pTapErr.reset(new (std::nothrow) votest::StdTap(2, sPrefix + "err-"));
    // True only if both taps work. After a false result, a tap that did start stays active until
    // tapStop.
    return (l_pTapOut && l_pTapOut->ok() && l_pTapErr && l_pTapErr->ok()) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jbyteArray JNICALL Java_com_quorvel_VoEngTest_TestNative_tapTakeOut(JNIEnv* env, jclass)
{
    // Without a tap the host gets an empty array, the same as when nothing was written.
    return toJBytes(env, l_pTapOut ? l_pTapOut->take() : std::string());
}

JNIEXPORT jbyteArray JNICALL Java_com_quorvel_VoEngTest_TestNative_tapTakeErr(JNIEnv* env, jclass)
{
    return toJBytes(env, l_pTapErr ? l_pTapErr->take() : std::string());
}

JNIEXPORT void JNICALL Java_com_quorvel_VoEngTest_TestNative_tapStop(JNIEnv*, jclass)
{
    // Destroying a tap passes output not yet taken on to the real stream and then restores the
    // descriptor, so the host should take what it wants to check before this call.
    l_pTapErr.reset();
    l_pTapOut.reset();
}

} // extern "C"
