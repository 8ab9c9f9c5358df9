// Host bridge: the seven JNI exports of com.quorvel.VoEng.VoEngJNI and the
// helpers application start-up code uses. Call setVoAppInstance() once, with
// the application object, before the host calls initVoAppWithDir.
//
// What the exports do with unusual input:
// - initVoAppWithDir without a registered application logs an error and
//   returns; initWindow logs "instance empty"; the other exports do nothing.
// - A null host string, or one whose characters the JVM cannot provide, is
//   taken as "" and logged; sendAppCmd then still answers with a string.
// - Text passes through unchanged both ways, "%" included (it is never used
//   as a format). Host text arrives as UTF-8 (see jstr2str). A reply may be
//   any bytes: UTF-8 and the JVM's own modified UTF-8 come back as the same
//   characters, a NUL byte as U+0000, and bytes that are not UTF-8 as U+FFFD.
// - A negative screen size is taken as 0.
// - A C++ exception escaping application code is caught and logged at the
//   export, never unwound into the JVM; sendAppCmd then replies "".
#pragma once

#include "Vo3d.h"

#include <jni.h>

namespace Vo3d {

class VOENG_API VoEngJNI {
public:
    // The string's characters as a UTF-8 byte string: the JVM's modified
    // UTF-8 with each surrogate pair turned into its four-byte sequence
    // (U+0000 stays C0 80). A null string, or one whose characters cannot
    // be had, gives "" (logged).
    static string jstr2str(JNIEnv* env, jstring jstr);
    // Installs the Android log sink, then registers pApp (if not null).
    static void setVoAppInstance(VoApp* pApp);
    // Stores both folders with a trailing "/" and runs the application's onInit.
    static void initVoApp(const string& sPathRes, const string& sPathDoc);
};

} // namespace Vo3d

extern "C" {
JNIEXPORT void JNICALL Java_com_quorvel_VoEng_VoEngJNI_initVoAppWithDir(JNIEnv* env, jobject obj, jstring jsPathRes,
                                                                        jstring jsPathDoc);
JNIEXPORT void JNICALL Java_com_quorvel_VoEng_VoEngJNI_initWindow(JNIEnv* env, jobject obj);
JNIEXPORT void JNICALL Java_com_quorvel_VoEng_VoEngJNI_releaseWindow(JNIEnv* env, jobject obj);
JNIEXPORT void JNICALL Java_com_quorvel_VoEng_VoEngJNI_setScreenSize(JNIEnv* env, jobject obj, jint width,
                                                                     jint height);
JNIEXPORT void JNICALL Java_com_quorvel_VoEng_VoEngJNI_drawUpdate(JNIEnv* env, jobject obj, jfloat deltaT);
JNIEXPORT void JNICALL Java_com_quorvel_VoEng_VoEngJNI_debugPrint(JNIEnv* env, jobject obj, jstring sMsg);
JNIEXPORT jstring JNICALL Java_com_quorvel_VoEng_VoEngJNI_sendAppCmd(JNIEnv* env, jobject obj, jstring sCmd);
}
