// Helpers of the render engine tests: meshes, shader files, PNG files and a
// fixture with a started engine.
#pragma once

#include "GLTest.h"
#include "LogCapture.h"

#include <core/VoGLState.h>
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

// A quad in the plane z from (x0, y0) to (x1, y1), facing +z (two CCW
// triangles), texture coordinates 0..1, normals +z.
inline TMeshData makeQuad(float x0, float y0, float x1, float y1, float z = 0.0f)
{
    TMeshData m;
    m.m_sName = "quad";
    m.addVert(TVec3(x0, y0, z));
    m.addVert(TVec3(x1, y0, z));
    m.addVert(TVec3(x0, y1, z));
    m.addVert(TVec3(x1, y1, z));
    m.addTexCo(TVec2(0, 0));
    m.addTexCo(TVec2(1, 0));
    m.addTexCo(TVec2(0, 1));
    m.addTexCo(TVec2(1, 1));
    m.addNorm(TVec3(0, 0, 1));
    using V = TMeshData::TFaceIdx::TVertIdx;
    TMeshData::TFaceIdx f0, f1;
    f0.m_verts[0] = V(0, 0, 0);
    f0.m_verts[1] = V(1, 1, 0);
    f0.m_verts[2] = V(3, 3, 0);
    f1.m_verts[0] = V(0, 0, 0);
    f1.m_verts[1] = V(3, 3, 0);
    f1.m_verts[2] = V(2, 2, 0);
    m.addTrian(f0);
    m.addTrian(f1);
    return m;
}

// A grid of n x n cells over [-1, 1]^2 at depth z, two triangles per cell,
// normals +z: 2 n^2 triangles that together cover the square exactly once.
inline TMeshData makeGrid(int n, float z = 0.0f)
{
    TMeshData m;
    m.m_sName = "grid";
    for (int j = 0; j <= n; j++)
        for (int i = 0; i <= n; i++)
            m.addVert(TVec3(-1.0f + 2.0f * (float)i / (float)n, -1.0f + 2.0f * (float)j / (float)n, z));
    m.addNorm(TVec3(0, 0, 1));
    using V = TMeshData::TFaceIdx::TVertIdx;
    auto at = [n](int i, int j) { return (size_t)(j * (n + 1) + i); };
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++) {
            TMeshData::TFaceIdx a, b;
            a.m_verts[0] = V(at(i, j), 0, 0);
            a.m_verts[1] = V(at(i + 1, j), 0, 0);
            a.m_verts[2] = V(at(i + 1, j + 1), 0, 0);
            b.m_verts[0] = V(at(i, j), 0, 0);
            b.m_verts[1] = V(at(i + 1, j + 1), 0, 0);
            b.m_verts[2] = V(at(i, j + 1), 0, 0);
            m.addTrian(a);
            m.addTrian(b);
        }
    return m;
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

// A GL context generation runs for the test, as while the engine runs, so
// device objects may be made without starting the engine; it ends (deleting
// whatever is still alive) after the test.
class GenTest : public votest::GLTest {
protected:
    void SetUp() override
    {
        votest::GLTest::SetUp();
        TGLGenStamp::beginIfEnded();
        VoGLState::get().invalidate(); // earlier tests used GL directly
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

} // namespace rtest
