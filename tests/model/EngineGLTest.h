// Test fixture: a headless GL context (GLTest) with the engine started from
// the resource folder's shaders for each test, released after it.
#pragma once

#include "GLTest.h"

#include <Vo3d.h>

#include <gtest/gtest.h>

namespace votest {

class EngineGLTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        ASSERT_TRUE(Vo3d::VoEng::getInstance()->initEng(shaderDir()));
    }
    void TearDown() override
    {
        Vo3d::VoEng::getInstance()->releaseEng();
        GLTest::TearDown();
    }
};

} // namespace votest
