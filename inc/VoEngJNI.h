// Host bridge: the seven JNI exports of com.quorvel.VoEng.VoEngJNI and the
// helpers application start-up code uses. Call setVoAppInstance() once, with
// the application object, before the host calls initVoAppWithDir.
#pragma once

#include "Vo3d.h"

#include <jni.h>

namespace Vo3d {

class VoEngJNI {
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
