/*
 * Fills a JNI function table with static functions that reach their state through s_pCur, because
 * a JNI call carries no pointer to the fake. The constructor sets s_pCur and the destructor clears
 * it, so env() is usable only in between. A jstring here is really a pointer to an entry of
 * m_strs, and characters are handed out as heap copies that wait in m_handedOut for their release.
 */
#include "FakeJniEnv.h"

#include <algorithm>
#include <cstring>

namespace votest {

FakeJniEnv* FakeJniEnv::s_pCur = nullptr;

FakeJniEnv::FakeJniEnv()
{
    std::memset(&m_fns, 0, sizeof m_fns);
    m_fns.GetStringUTFChars = getChars;
    m_fns.ReleaseStringUTFChars = releaseChars;
    m_fns.NewStringUTF = newStringUTF;
    m_fns.ExceptionCheck = exceptionCheck;
    m_fns.ExceptionClear = exceptionClear;
    m_env.functions = &m_fns;
    s_pCur = this;
}

FakeJniEnv::~FakeJniEnv()
{
    for (auto* p : m_handedOut)
        delete p;
    s_pCur = nullptr;
}

jstring FakeJniEnv::str(const std::string& sModUtf8)
{
    m_strs.push_back(Str{sModUtf8, false});
    return reinterpret_cast<jstring>(&m_strs.back());
}

jstring FakeJniEnv::failingStr()
{
    m_strs.push_back(Str{std::string(), true});
    return reinterpret_cast<jstring>(&m_strs.back());
}

const char* JNICALL FakeJniEnv::getChars(JNIEnv*, jstring js, jboolean* isCopy)
{
    FakeJniEnv& f = *s_pCur;
    if (f.pending)
        f.callsWhilePending++;
    const Str& s = *reinterpret_cast<const Str*>(js);
    if (s.fails) {
        // This path leaves gets alone, so a caller that rightly skips the release still ends with
        // equal gets and releases.
        f.pending = true;
        return nullptr;
    }
    if (isCopy != nullptr)
        *isCopy = JNI_TRUE;
    f.gets++;
    // A separate heap string keeps its c_str() address when the vector grows, which lets
    // releaseChars recognise it by pointer.
    f.m_handedOut.push_back(new std::string(s.bytes));
    return f.m_handedOut.back()->c_str();
}

void JNICALL FakeJniEnv::releaseChars(JNIEnv*, jstring, const char* chars)
{
    FakeJniEnv& f = *s_pCur;
    auto it = std::find_if(f.m_handedOut.begin(), f.m_handedOut.end(),
                           [&](const std::string* p) { return p->c_str() == chars; });
    if (it == f.m_handedOut.end()) {
        f.badReleases++;
        return;
    }
    delete *it;
    f.m_handedOut.erase(it);
    f.releases++;
}

jstring JNICALL FakeJniEnv::newStringUTF(JNIEnv*, const char* utf)
{
    FakeJniEnv& f = *s_pCur;
    if (f.pending)
        f.callsWhilePending++;
    f.newStrings.push_back(utf ? utf : "<null>");
    // The result is an ordinary entry of m_strs, so getChars can read it back.
    return f.str(f.newStrings.back());
}

jboolean JNICALL FakeJniEnv::exceptionCheck(JNIEnv*) { return s_pCur->pending ? JNI_TRUE : JNI_FALSE; }

void JNICALL FakeJniEnv::exceptionClear(JNIEnv*)
{
    s_pCur->pending = false;
    s_pCur->clears++;
}

} // namespace votest
