// Test helper: a JNIEnv whose string functions are played by the test, for
// the paths a real JVM cannot be made to take on demand (characters that
// cannot be had, a pending exception). Only GetStringUTFChars,
// ReleaseStringUTFChars, NewStringUTF, ExceptionCheck and ExceptionClear are
// provided; any other JNI call would jump through a null pointer.
//
//   votest::FakeJniEnv jni;
//   jstring js = jni.str("text");          // or jni.failingStr()
//   string s = VoEngJNI::jstr2str(jni.env(), js);
//   EXPECT_EQ(jni.releases, jni.gets);
#pragma once

#include <jni.h>

#include <deque>
#include <string>
#include <vector>

namespace votest {

class FakeJniEnv {
public:
    FakeJniEnv();
    ~FakeJniEnv();
    FakeJniEnv(const FakeJniEnv&) = delete;
    FakeJniEnv& operator=(const FakeJniEnv&) = delete;

    JNIEnv* env() { return &m_env; }
    // A string whose GetStringUTFChars hands out these bytes (modified UTF-8).
    jstring str(const std::string& sModUtf8);
    // A string whose characters cannot be had: GetStringUTFChars returns
    // null and leaves an exception pending, as a JVM out of memory does.
    jstring failingStr();

    int gets = 0;          // GetStringUTFChars calls that handed out characters
    int releases = 0;      // ReleaseStringUTFChars calls with such characters
    int badReleases = 0;   // ReleaseStringUTFChars with anything else
    int clears = 0;        // ExceptionClear calls
    bool pending = false;  // an exception is pending
    int callsWhilePending = 0; // NewStringUTF or GetStringUTFChars with one pending
    std::vector<std::string> newStrings; // bytes passed to NewStringUTF, in order

private:
    struct Str {
        std::string bytes;
        bool fails;
    };
    static FakeJniEnv* s_pCur;
    static const char* JNICALL getChars(JNIEnv*, jstring, jboolean*);
    static void JNICALL releaseChars(JNIEnv*, jstring, const char*);
    static jstring JNICALL newStringUTF(JNIEnv*, const char*);
    static jboolean JNICALL exceptionCheck(JNIEnv*);
    static void JNICALL exceptionClear(JNIEnv*);

    JNINativeInterface_ m_fns;
    JNIEnv m_env;
    std::deque<Str> m_strs;             // stable addresses: the jstring handles
    std::vector<std::string*> m_handedOut; // live GetStringUTFChars copies
};

} // namespace votest
