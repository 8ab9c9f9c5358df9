// Test helper: the writable output folder given by the test environment.
#pragma once

#include <cstdlib>
#include <string>

namespace votest {

// VOENG_TEST_OUT (ends in "/") plus sName; "./" + sName when it is unset.
inline std::string outPath(const std::string& sName)
{
    const char* p = std::getenv("VOENG_TEST_OUT");
    return std::string(p ? p : "./") + sName;
}

} // namespace votest
