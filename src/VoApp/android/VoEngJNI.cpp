// Host bridge: the JNI exports of com.quorvel.VoEng.VoEngJNI, the VoEngJNI
// helpers and the Android log sink.
//
// Choices made here:
// - Host strings reach the engine as UTF-8 (see VoJniStr.h): characters
//   above U+FFFF arrive as their four-byte sequence, not as the JVM's
//   six-byte surrogate form, so paths and commands compare and open as the
//   application expects. A null string, or one whose characters the JVM
//   cannot hand out, is taken as "" and logged.
// - Replies go back through NewStringUTF after modUtf8FromBytes: valid
//   modified UTF-8 is passed as is, four-byte UTF-8 becomes a surrogate pair
//   and bytes that are not UTF-8 become U+FFFD, so no reply can upset the JVM.
// - initVoAppWithDir without a registered application logs an error and
//   returns.
// - A negative screen size from the host is taken as 0.
// - No C++ exception crosses into the JVM: each export catches what escapes
//   (an allocation failure, or a throwing application hook) and logs it.
#include "VoEngJNI.h"

#include "VoApp/android/VoJniStr.h"

#include <android/log.h>

#include <cstdint>

using ctl::logErr;
using ctl::logInfo;
using ctl::v2hex;
using std::string;

// Sends every finished library log line to the Android log, tag "VoAppJNI",
// at info priority whatever the line's level.
class LogHandlerJNI : public ctl::LogHandler {
public:
    constexpr LogHandlerJNI() {}
    void logMsgBase(const string& sMsg) override;
};

// Constant-initialised, so it is a valid sink before any code runs.
static LogHandlerJNI l_logHandlerJNI;

namespace {

const char* const K_sLogTag = "VoAppJNI";
const char* const K_sErrNoApp = "VoEngJNI.sendAppCmd() failed: VoApp instance not instantiated";

// One Android log record with sText as the argument of sFmt (one "%s").
void logHostText(const char* sFmt, const string& sText)
{
    __android_log_print(ANDROID_LOG_INFO, K_sLogTag, sFmt, sText.c_str());
}

// Runs f; a C++ exception escaping it is logged and stops there, since
// unwinding into the JVM's frames is undefined.
template <class F> void runGuarded(const char* sWhere, F&& f)
{
#if defined(__cpp_exceptions) || defined(__EXCEPTIONS)
    try {
        f();
    } catch (...) {
        __android_log_print(ANDROID_LOG_INFO, K_sLogTag, "Error: JNI %s: exception caught\n", sWhere);
    }
#else
    (void)sWhere;
    f();
#endif
}

// Releases the characters taken with GetStringUTFChars when it goes out of scope.
class JStrChars {
public:
    JStrChars(JNIEnv* env, jstring jstr) : m_env(env), m_jstr(jstr), m_cs(env->GetStringUTFChars(jstr, nullptr)) {}
    ~JStrChars()
    {
        if (m_cs != nullptr)
            m_env->ReleaseStringUTFChars(m_jstr, m_cs);
    }
    JStrChars(const JStrChars&) = delete;
    JStrChars& operator=(const JStrChars&) = delete;
    const char* get() const { return m_cs; }

private:
    JNIEnv* m_env;
    jstring m_jstr;
    const char* m_cs;
};

Vo3d::VoApp* getApp() { return Vo3d::VoApp::getInstance(); }

} // namespace

void LogHandlerJNI::logMsgBase(const string& sMsg) { logHostText("%s", sMsg); }

namespace Vo3d {

string VoEngJNI::jstr2str(JNIEnv* env, jstring jstr)
{
    if (env == nullptr || jstr == nullptr) {
        logErr("VoEngJNI::jstr2str() null string, taken as empty");
        return string();
    }
    JStrChars chars(env, jstr);
    if (chars.get() == nullptr) {
        // The JVM could not provide the characters and has an exception
        // pending; clear it so the caller may go on using JNI.
        if (env->ExceptionCheck())
            env->ExceptionClear();
        logErr("VoEngJNI::jstr2str() failed to get the string characters, taken as empty");
        return string();
    }
    return utf8FromModUtf8(chars.get());
}

void VoEngJNI::setVoAppInstance(VoApp* pApp)
{
    ctl::LogHandler::setCurHandler(&l_logHandlerJNI);
    if (pApp != nullptr)
        VoApp::setInstance(pApp);
}

void VoEngJNI::initVoApp(const string& sPathRes, const string& sPathDoc)
{
    VoApp* pApp = getApp();
    if (pApp == nullptr) {
        logErr("VoEngJNI::initVoApp() failed: VoApp instance not instantiated");
        return;
    }
    logInfo("------------------------------------------");
    logInfo("VoEngJNI::initVoApp:[0x" + v2hex((uintptr_t)pApp) + "]");
    pApp->m_cfg.m_sPathRes = sPathRes + "/";
    pApp->m_cfg.m_sPathDoc = sPathDoc + "/";
    pApp->onInit();
}

} // namespace Vo3d

using Vo3d::VoEngJNI;

extern "C" {

JNIEXPORT void JNICALL Java_com_quorvel_VoEng_VoEngJNI_initVoAppWithDir(JNIEnv* env, jobject, jstring jsPathRes,
                                                                        jstring jsPathDoc)
{
    runGuarded("VoEngJNI_initVoAppWithDir()", [&] {
        const string sPathRes = VoEngJNI::jstr2str(env, jsPathRes);
        const string sPathDoc = VoEngJNI::jstr2str(env, jsPathDoc);
        VoEngJNI::initVoApp(sPathRes, sPathDoc);
    });
}

JNIEXPORT void JNICALL Java_com_quorvel_VoEng_VoEngJNI_initWindow(JNIEnv*, jobject)
{
    runGuarded("VoEngJNI_initWindow()", [] {
        Vo3d::VoApp* pApp = getApp();
        if (pApp == nullptr) {
            __android_log_print(ANDROID_LOG_INFO, K_sLogTag, "Error: JNI VoEngJNI_onInit(): VoApp instance empty\n");
            return;
        }
        pApp->getWinMng()->initWindows();
    });
}

JNIEXPORT void JNICALL Java_com_quorvel_VoEng_VoEngJNI_releaseWindow(JNIEnv*, jobject)
{
    runGuarded("VoEngJNI_releaseWindow()", [] { Vo3d::VoWinMng::getInstance()->releaseWindows(); });
}

JNIEXPORT void JNICALL Java_com_quorvel_VoEng_VoEngJNI_setScreenSize(JNIEnv*, jobject, jint width, jint height)
{
    runGuarded("VoEngJNI_setScreenSize()", [&] {
        Vo3d::VoApp* pApp = getApp();
        if (pApp == nullptr)
            return;
        const float w = width > 0 ? (float)width : 0.0f;
        const float h = height > 0 ? (float)height : 0.0f;
        pApp->getWinMng()->onScreenSize(ctl::TSize(w, h));
    });
}

JNIEXPORT void JNICALL Java_com_quorvel_VoEng_VoEngJNI_drawUpdate(JNIEnv*, jobject, jfloat deltaT)
{
    runGuarded("VoEngJNI_drawUpdate()", [&] {
        Vo3d::VoApp* pApp = getApp();
        if (pApp != nullptr)
            pApp->getWinMng()->drawUpdate(deltaT);
    });
}

JNIEXPORT void JNICALL Java_com_quorvel_VoEng_VoEngJNI_debugPrint(JNIEnv* env, jobject, jstring sMsg)
{
    runGuarded("VoEngJNI_debugPrint()", [&] { logHostText("JNI debugPrint[%s]\n", VoEngJNI::jstr2str(env, sMsg)); });
}

JNIEXPORT jstring JNICALL Java_com_quorvel_VoEng_VoEngJNI_sendAppCmd(JNIEnv* env, jobject, jstring sCmd)
{
    string sReplyJvm; // the reply as valid modified UTF-8
    runGuarded("VoEngJNI_sendAppCmd()", [&] {
        const string sCmdText = VoEngJNI::jstr2str(env, sCmd);
        logHostText("JNI debugPrint[%s]\n", sCmdText);
        string sReply;
        Vo3d::VoApp* pApp = getApp();
        if (pApp != nullptr) {
            sReply = pApp->onCmd(sCmdText);
        } else {
            sReply = K_sErrNoApp;
            logErr(sReply);
        }
        sReplyJvm = Vo3d::modUtf8FromBytes(sReply);
    });
    // Null only when the JVM is out of memory; its OutOfMemoryError is then
    // pending and reaches the host.
    return env->NewStringUTF(sReplyJvm.c_str());
}

} // extern "C"
