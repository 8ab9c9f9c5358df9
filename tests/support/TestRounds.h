// Rounds of long test loops. Cross builds run their tests under qemu-user
// (VOENG_TEST_EMULATED=1), where every step costs tens of times more; loops
// whose later rounds repeat what the first ones checked run fewer there.
#pragma once

#include <cstdlib>

namespace votest {

inline bool isEmulated()
{
    const char* p = std::getenv("VOENG_TEST_EMULATED");
    return p && p[0] == '1';
}

// native rounds on the build machine, emulated ones under qemu-user.
inline int rounds(int native, int emulated) { return isEmulated() ? emulated : native; }

} // namespace votest
