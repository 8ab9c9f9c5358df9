// Models read in the full mode, drawn on the real driver: the pixels show
// quads and concave polygons filled exactly, one colour per face material,
// a texture that did not load as white (in both modes) and a JPEG texture
// the right way up.
#include "ModelTestLoader.h"

#include "BadImageFiles.h"
#include "GLTest.h"
#include "LogCapture.h"
#include "PlaneShot.h"

#include <stb/stb_image_write.h>

#include <glm/gtc/quaternion.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Vo3d;
using std::string;
using votest::Rgba;

namespace {

const int W = 128, H = 128;
const float K_depth = 3.0f;
const Rgba K_bkPx = {51, 51, 153, 255};

// Lighting off: only the emissive colour, times the texture, shows.
string emissiveMtl(const string& sName, const string& sRgb, const string& sMap = "")
{
    return "newmtl " + sName + "\nKa 0 0 0\nKd 0 0 0\nKs 0 0 0\nKe " + sRgb + "\n" + (sMap.empty() ? "" : "map_Kd " + sMap + "\n");
}

class ModelFullImage : public votest::GLTest {
protected:
    // Draws the model file in front of the camera (turned by q) and keeps
    // the frame's pixels; returns what loadFile returned.
    bool render(const string& sObj, VoModel::TObjMode mode, const TQuat& q = TQuat(1, 0, 0, 0))
    {
        bool isOK = false;
        m_shot.draw([&](VoScene& scn) {
            auto pModel = makeSp<VoModel>();
            isOK = pModel->loadFile(sObj, mode);
            auto obj = makeSp<VoObject>(pModel);
            obj->setPos(TVec3(0.0f, 0.0f, -m_shot.depth()));
            obj->setQuat(q);
            scn.addObj(obj);
        });
        m_shot.release();
        return isOK;
    }
    Rgba at(float x, float y) const { return m_shot.at(x, y); }
    size_t countNear(const Rgba& c, int tol) const { return m_shot.countNear(c, tol); }
    string write(const string& sName, const string& sText) { return votest::writeTestFile("model_fimg_" + sName, sText); }

    votest::PlaneShot m_shot{resDir(), W, H, TColor(0.2f, 0.2f, 0.6f, 1.0f), K_depth};
};

const char* const K_quad = "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";

} // namespace

TEST_F(ModelFullImage, QuadIsFilledCornerToCorner)
{
    write("green.mtl", emissiveMtl("green", "0 1 0"));
    const string sObj = write("quad.obj", string("mtllib model_fimg_green.mtl\n") + K_quad + "usemtl green\nf 1 2 3 4\n");
    ASSERT_TRUE(render(sObj, VoModel::TObjMode::Full));
    for (float x : {-0.8f, 0.8f})
        for (float y : {-0.8f, 0.8f})
            EXPECT_TRUE(votest::colorNear(at(x, y), {0, 255, 0, 255}, 2)) << x << ", " << y;
    EXPECT_TRUE(votest::colorNear(at(1.2f, 0.0f), K_bkPx, 2));
    EXPECT_TRUE(votest::colorNear(at(0.0f, -1.2f), K_bkPx, 2));
}

TEST_F(ModelFullImage, ConcavePolygonLeavesItsNotchEmpty)
{
    // An L listed from the corner next to its notch: a fan from the first
    // corner would cover the notch (x, y > 0).
    write("red.mtl", emissiveMtl("red", "1 0 0"));
    const string sObj = write("ell.obj", "mtllib model_fimg_red.mtl\nv 1 0 0\nv 0 0 0\nv 0 1 0\nv -1 1 0\nv -1 -1 0\n"
                                         "v 1 -1 0\nusemtl red\nf 1 2 3 4 5 6\n");
    ASSERT_TRUE(render(sObj, VoModel::TObjMode::Full));
    for (const TVec2& p : {TVec2(-0.5f, 0.5f), TVec2(-0.5f, -0.5f), TVec2(0.5f, -0.5f), TVec2(-0.9f, 0.9f), TVec2(0.9f, -0.9f)})
        EXPECT_TRUE(votest::colorNear(at(p.x, p.y), {255, 0, 0, 255}, 2)) << p.x << ", " << p.y;
    for (const TVec2& p : {TVec2(0.5f, 0.5f), TVec2(0.2f, 0.8f), TVec2(0.8f, 0.2f), TVec2(0.1f, 0.1f)})
        EXPECT_TRUE(votest::colorNear(at(p.x, p.y), K_bkPx, 2)) << p.x << ", " << p.y;
}

TEST_F(ModelFullImage, CubeFacesDrawWithTheirOwnMaterials)
{
    const char* const sNames[] = {"px", "nx", "py", "ny", "pz", "nz"};
    const Rgba cols[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {255, 255, 0, 255}, {255, 0, 255, 255}, {0, 255, 255, 255}, {255, 255, 255, 255}};
    string sMtl;
    for (int i = 0; i < 6; i++)
        sMtl += emissiveMtl(sNames[i], v2s(cols[i].r / 255) + " " + v2s(cols[i].g / 255) + " " + v2s(cols[i].b / 255));
    write("cube.mtl", sMtl);
    const string sObj = write("cube.obj", "mtllib model_fimg_cube.mtl\no Cube\n"
                                          "v -.5 -.5 -.5\nv .5 -.5 -.5\nv .5 .5 -.5\nv -.5 .5 -.5\n"
                                          "v -.5 -.5 .5\nv .5 -.5 .5\nv .5 .5 .5\nv -.5 .5 .5\n"
                                          "usemtl px\nf 2 3 7 6\nusemtl nx\nf 1 5 8 4\nusemtl py\nf 4 8 7 3\n"
                                          "usemtl ny\nf 1 2 6 5\nusemtl pz\nf 5 6 7 8\nusemtl nz\nf 1 4 3 2\n");
    // Turned so that the +x, +y and +z faces show.
    const TQuat q = glm::angleAxis(glm::radians(25.0f), TVec3(1, 0, 0)) * glm::angleAxis(glm::radians(-35.0f), TVec3(0, 1, 0));
    ASSERT_TRUE(render(sObj, VoModel::TObjMode::Full, q));
    for (int i = 0; i < 6; i++) {
        const bool isShown = i == 0 || i == 2 || i == 4;
        if (isShown)
            EXPECT_GT(countNear(cols[i], 2), 200u) << sNames[i];
        else
            EXPECT_EQ(0u, countNear(cols[i], 2)) << sNames[i];
    }
}

TEST_F(ModelFullImage, TextureThatDoesNotLoadDrawsWhiteInBothModes)
{
    const std::vector<unsigned char> badJpeg = votest::jpegFailsWithoutReason();
    votest::writeTestFile("model_fimg_bad.jpg", string(badJpeg.begin(), badJpeg.end()));
    struct {
        const char* sMap;
        string sLine; // the one error line of the image reader, if it gets the file
    } cases[] = {
        {"model_fimg_missing.png", ""},
        {"model_fimg_bad.jpg", votest::jpegFailsWithoutReasonLine()},
    };
    for (const auto& c : cases) {
        write("notex.mtl", emissiveMtl("m", "0.8 0.6 0.2", c.sMap));
        const string sObj = write("notex.obj", string("mtllib model_fimg_notex.mtl\n") + K_quad +
                                                   "vn 0 0 1\nusemtl m\nf 1/1/1 2/2/1 3/3/1\nf 1/1/1 3/3/1 4/4/1\n");
        for (VoModel::TObjMode mode : {VoModel::TObjMode::Strict, VoModel::TObjMode::Full}) {
            SCOPED_TRACE(string(c.sMap) + (mode == VoModel::TObjMode::Full ? " full" : " strict"));
            votest::LogCapture log;
            ASSERT_TRUE(render(sObj, mode));
            EXPECT_TRUE(log.has("Load Texture Failed:[" + outDir() + c.sMap + "]")) << log.text();
            if (!c.sLine.empty()) {
                EXPECT_EQ(1u, log.count("ctl:ERROR:Load VoImg")) << log.text();
                EXPECT_EQ(1u, log.count(c.sLine)) << log.text();
            }
            EXPECT_TRUE(votest::colorNear(at(0.3f, 0.3f), {204, 153, 51, 255}, 2)) << at(0.3f, 0.3f);
        }
    }
}

TEST_F(ModelFullImage, JpegTextureShowsTheRightWayUp)
{
    // 16 x 16, four flat quadrants: red top left, green top right, blue
    // bottom left, yellow bottom right.
    const unsigned char q[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
    std::vector<unsigned char> rgb(16 * 16 * 3);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++)
            for (int k = 0; k < 3; k++)
                rgb[(size_t)((y * 16 + x) * 3 + k)] = q[(y / 8) * 2 + x / 8][k];
    ASSERT_TRUE(stbi_write_jpg((outDir() + "model_fimg_quads.jpg").c_str(), 16, 16, 3, rgb.data(), 100));
    write("jpg.mtl", emissiveMtl("m", "1 1 1", "-s 1 1 1 model_fimg_quads.jpg"));
    const string sObj = write("jpg.obj", string("mtllib model_fimg_jpg.mtl\n") + K_quad + "usemtl m\nf 1/1 2/2 3/3 4/4\n");
    ASSERT_TRUE(render(sObj, VoModel::TObjMode::Full));
    const TVec2 pts[4] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}};
    for (int i = 0; i < 4; i++)
        EXPECT_TRUE(votest::colorNear(at(pts[i].x, pts[i].y), {q[i][0], q[i][1], q[i][2], 255}, 12)) << i << " " << at(pts[i].x, pts[i].y);
}
