// Checks on reference geometry shared by the tinygltf tests.
#pragma once

#include "TinyGltfMath.h"

#include <gtest/gtest.h>

#include <vector>

namespace votest {

// Corner by corner, each axis within 1e-5.
inline void expectCorners(const std::vector<TPos3>& got, const std::vector<TPos3>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); i++)
        for (size_t k = 0; k < 3; k++)
            EXPECT_NEAR(got[i][k], want[i][k], 1e-5) << "corner " << i << " axis " << k;
}

} // namespace votest
