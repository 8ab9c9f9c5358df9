// Replays the committed fuzz corpora through the fuzz targets' own checks,
// so the normal and sanitizer test builds (g++) run them too.
#include "VoFuzzGltf.h"
#include "VoFuzzSupport.h"

#include "LogCapture.h"
#include "TestRounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> fileBytes(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Every input here; under emulation every eighth (in name order), the native
// and sanitizer suites having replayed them all on the same code.
template <class F> size_t replay(const std::string& sDir, F run)
{
    votest::LogCapture quiet; // broken inputs log; keep the test output short
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(sDir))
        if (e.is_regular_file())
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    const size_t step = (size_t)votest::rounds(1, 8);
    size_t n = 0;
    for (size_t i = 0; i < files.size(); i += step) {
        const fs::path& path = files[i];
        SCOPED_TRACE(path.string());
        const std::vector<uint8_t> d = fileBytes(path);
        run(d.data(), d.size());
        ++n;
    }
    return n;
}

} // namespace

TEST(FuzzCorpus, ObjInputs)
{
    EXPECT_LT(0u, replay(VOFUZZ_SRC_DIR "obj/corpus", vofuzz::runObj));
}

TEST(FuzzCorpus, MtlInputs)
{
    EXPECT_LT(0u, replay(VOFUZZ_SRC_DIR "mtl/corpus", vofuzz::runMtl));
}

TEST(FuzzCorpus, ImageInputs)
{
    for (const char* sName : {"jpeg", "bmp", "tga"})
        EXPECT_LT(0u, replay(VOFUZZ_SRC_DIR + std::string(sName) + "/corpus", vofuzz::runImg)) << sName;
    EXPECT_LT(0u, replay(VOFUZZ_SRC_DIR "png/corpus", vofuzz::runPngFile));
}

TEST(FuzzCorpus, GltfInputs)
{
    EXPECT_LT(0u, replay(VOFUZZ_SRC_DIR "gltf/corpus", vofuzz::runGltf));
}
