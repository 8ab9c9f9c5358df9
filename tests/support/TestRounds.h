// Rounds of long test loops. Cross builds run their tests under qemu-user
// (VOENG_TEST_EMULATED=1), and sanitizer builds instrument every memory
// access: in both every step costs ten to a hundred times more, so loops
// whose later rounds repeat what the first ones checked run fewer there.
#pragma once

#include <cstdlib>

namespace votest {

inline bool isEmulated()
{
    const char* p = std::getenv("VOENG_TEST_EMULATED");
    return p && p[0] == '1';
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VOTEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VOTEST_SANITIZED 1
#endif
#endif

// True in the builds where a step costs far more than natively.
inline bool isSlowBuild()
{
#ifdef VOTEST_SANITIZED
    return true;
#else
    return isEmulated();
#endif
}

// native rounds on the build machine, reduced ones in slow builds.
inline int rounds(int native, int reduced) { return isSlowBuild() ? reduced : native; }

} // namespace votest
