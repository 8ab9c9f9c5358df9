// Files of the glTF tests: written into $VOENG_TEST_OUT (test programs run
// in parallel, so each names its files with its own prefix).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace votest {

inline std::string gltfOutPath(const std::string& sName)
{
    const char* p = std::getenv("VOENG_TEST_OUT");
    return std::string(p ? p : "/tmp/") + sName;
}

// Writes the bytes (a std::string or std::vector<uint8_t>) to
// gltfOutPath(sName); returns the full path.
template <typename TBytes>
std::string writeGltfTestFile(const std::string& sName, const TBytes& bytes)
{
    const std::string sPath = gltfOutPath(sName);
    std::ofstream f(sPath, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
    EXPECT_TRUE(f.good()) << sPath;
    return sPath;
}

} // namespace votest
