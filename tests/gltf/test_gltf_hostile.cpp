// Hostile glTF files read from memory: each is refused with the fault that
// names it (or read within its limits), with no undefined behaviour, no
// leak and no endless or quadratic work.
#include "GltfTestBytes.h"

#include "Vo3d/gltf/VoGltfRead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vo3d::gltf;
using namespace gltftest;
using std::string;

namespace {

// Reads the bytes as a file in the test output folder; false with fault.
bool readBytes(const std::vector<unsigned char>& bytes, TGltfRead& out, TFault& fault)
{
    return readGltfBytes(std::vector<unsigned char>(bytes), testOutDir() + "gltf_hostile.gltf", TReadCfg(), out, fault);
}

} // namespace

TEST(GltfHostile, EmptyFileIsRefused)
{
    TGltfRead r;
    TFault fault;
    EXPECT_FALSE(readBytes({}, r, fault));
    expectFault(fault, "", "JSON: empty document", "no bytes");
}
