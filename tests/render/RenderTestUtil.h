// Helpers of the render engine tests: meshes (RenderTestMeshes.h), images,
// shader files, drawing a textured quad and fixtures with a started engine.
#pragma once

#include "GLTest.h"
#include "LogCapture.h"
#include "RenderTestMeshes.h"

#include <core/VoRenderAdpStd.h>
#include <core/VoRenderEng.h>

#include <GLES2/gl2.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

namespace rtest {

using namespace Vo3d;

inline void writeFile(const std::string& sPath, const std::string& s)
{
    std::ofstream f(sPath, std::ios::binary | std::ios::trunc);
    f << s;
}


// An image of w x h filled with c.
inline VoImg makeImg(int w, int h, const VoImg::TPixel& c)
{
    VoImg img(TSize((float)w, (float)h));
    img.fillColor(c);
    return img;
}

// Writes a shader pair under the engine's file names into sOutDir/sName/
// and returns that folder (with its trailing "/").
inline std::string writeShaderDir(const std::string& sOutDir, const std::string& sName, const std::string& sVert,
                                  const std::string& sFrag)
{
    const std::string sDir = sOutDir + sName + "/";
    ::mkdir(sDir.c_str(), 0755);
    writeFile(sDir + K_sFileVert, sVert);
    writeFile(sDir + K_sFileFrag, sFrag);
    return sDir;
}

// Texture times emissive white, no lights, no fog: mesh drawn in the
// texture's colour.
inline void drawTextured(CRenderAdp& adp, const CRenderAdp::CTexAdp& tex, const CRenderAdp::CMeshAdp& mesh)
{
    TMaterial m;
    m.m_ems = TColor(1, 1, 1, 1);
    adp.applyMaterial(m);
    CRenderAdp::TRenderMatrix rm;
    adp.applyMatrix(rm);
    adp.setLight(TLight(), TVec3(0), TVec3(0, 0, -1), 0, 0);
    adp.setFog(TFogPara());
    tex.render();
    mesh.render();
}

// A GL context generation runs for the test, as while the engine runs, so
// device objects may be made without starting the engine; it ends (deleting
// whatever is still alive) after the test.
class GenTest : public votest::GLTest {
protected:
    void SetUp() override
    {
        votest::GLTest::SetUp();
        TGLGenStamp::beginIfEnded();
        VoRenderEng::getInstance()->invalidateGLState(); // earlier tests used GL directly
    }
    void TearDown() override
    {
        TGLGenStamp::endAndRelease();
        votest::GLTest::TearDown();
    }
};

// The engine started from the reference shaders; released after the test.
class EngineTest : public votest::GLTest {
protected:
    void SetUp() override
    {
        votest::GLTest::SetUp();
        eng = VoRenderEng::getInstance();
        ASSERT_NE(eng, nullptr);
        ASSERT_TRUE(eng->initEng(shaderDir()));
        adp = std::dynamic_pointer_cast<VoRenderAdpStd>(eng->getCurRenderAdp());
        ASSERT_NE(adp, nullptr);
        glViewport(0, 0, votest::GLEnv::K_width, votest::GLEnv::K_height);
    }
    void TearDown() override
    {
        adp.reset();
        if (eng)
            eng->releaseEng();
        votest::GLTest::TearDown();
    }

    VoRenderEng* eng = nullptr;
    Sp<VoRenderAdpStd> adp;
};

// For tests that lose and renew the context: the engine is released
// (quietly) before and after the test, and start() starts it on the current
// context with the whole surface as viewport.
class RestartTest : public votest::GLTest {
protected:
    void SetUp() override
    {
        votest::GLTest::SetUp();
        votest::LogCapture q;
        eng->releaseEng();
    }
    void TearDown() override
    {
        {
            votest::LogCapture q;
            eng->releaseEng();
        }
        glViewport(0, 0, votest::GLEnv::K_width, votest::GLEnv::K_height);
        votest::GLTest::TearDown();
    }
    void start()
    {
        votest::LogCapture q;
        ASSERT_TRUE(eng->initEng(shaderDir()));
        eng->setViewPort(TRect(0, 0, votest::GLEnv::K_width, votest::GLEnv::K_height));
    }

    VoRenderEng* eng = VoRenderEng::getInstance();
};

} // namespace rtest
