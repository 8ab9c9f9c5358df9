// The glTF sample (see GltfSample.h).
#include "GltfSample.h"

#include "VoGltfWriter.h"
#include "VoMeshShapes.h"

#include <ctl.h>

#include <algorithm>
#include <cstdio>

namespace voasset {

namespace {

std::string bytesText(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Animation "Spin", 4 s: the turntable turns once about +y from its 30
// degrees (keys every 120 degrees) while the ball bounces twice.
void addSpin(CGltfWriter& w, int turntable, int ball)
{
    TAnimation a;
    a.m_sName = "Spin";
    // About +y by 30, 150, 270 and 390 degrees: (0, sin, 0, cos) of the half angles.
    a.m_samplers.push_back(w.addKeys({0, 4.0f / 3, 8.0f / 3, 4},
                                     {0, 0.258819045f, 0, 0.965925826f, 0, 0.965925826f, 0, 0.258819045f,
                                      0, 0.707106781f, 0, -0.707106781f, 0, -0.258819045f, 0, -0.965925826f},
                                     EType::Vec4));
    a.m_samplers.push_back(w.addKeys({0, 1, 2, 3, 4}, {0.8f, 0, 0, 0.8f, 0.6f, 0, 0.8f, 0, 0, 0.8f, 0.6f, 0, 0.8f, 0, 0},
                                     EType::Vec3));
    a.m_channels.push_back(TAnimChannel{0, turntable, EAnimPath::Rotation});
    a.m_channels.push_back(TAnimChannel{1, ball, EAnimPath::Translation});
    w.addAnimation(a);
}

// The picture is the given PNG bytes in a buffer view when isEmbedded, else
// the file checker.png. Turns and quaternions are written as constants, the
// same on every machine.
CGltfWriter sampleScene(const std::vector<uint8_t>& png, bool isEmbedded)
{
    CGltfWriter w;
    const int image = isEmbedded ? w.addImageView(png, "image/png") : w.addImageUri("checker.png", "image/png");
    const int tex = w.addTexture(w.addSampler(K_gltfRepeat, K_gltfRepeat, K_gltfLinear, K_gltfLinearMipmapLinear), image);

    TMaterial checker;
    checker.m_sName = "Checker";
    checker.m_metallic = 0;
    checker.m_roughness = 0.8f;
    checker.m_baseColorTex.m_texture = tex;
    const int cubeMesh = addShapeMesh(w, "Cube", cubeShape(0.5f), w.addMaterial(checker));

    TMaterial gold;
    gold.m_sName = "Gold";
    const float goldColor[4] = {1.0f, 0.766f, 0.336f, 1.0f};
    std::copy(goldColor, goldColor + 4, gold.m_baseColor);
    gold.m_roughness = 0.3f;
    const int ballMesh = addShapeMesh(w, "Ball", sphereShape(0.5f, 24, 12), w.addMaterial(gold));

    TNode crate;
    crate.m_sName = "Crate";
    crate.m_mesh = cubeMesh;
    crate.m_t = {{-0.8f, 0, 0}};
    TNode ball;
    ball.m_sName = "Ball";
    ball.m_mesh = ballMesh;
    ball.m_t = {{0.8f, 0, 0}};
    ball.m_s = {{0.8f, 0.8f, 0.8f}};
    TNode parent;
    parent.m_sName = "Turntable";
    const int ballNode = w.addNode(ball);
    parent.m_children = {w.addNode(crate), ballNode};
    parent.m_t = {{0, 0.5f, 0}};
    parent.m_r = {{0, 0.258819045f, 0, 0.965925826f}}; // 30 degrees about +y

    TLight sunLight;
    sunLight.m_sName = "Sun";
    sunLight.m_type = ELight::Directional;
    sunLight.m_intensity = 3;
    TNode sun;
    sun.m_sName = "Sun";
    sun.m_light = w.addLight(sunLight);
    sun.m_r = {{-0.382683432f, 0, 0, 0.923879533f}}; // 45 degrees down about +x

    const int parentNode = w.addNode(parent);
    w.setDefaultScene(w.addScene("Scene", {parentNode, w.addNode(sun)}));
    addSpin(w, parentNode, ballNode);
    return w;
}

} // namespace

bool writeGltfSample(const std::string& sDir)
{
    const std::string sGltfDir = sDir + "gltf/";
    bool isOK = false;
    const std::string sPng = ctl::sFromFile(sGltfDir + "checker.png", isOK);
    if (isOK) {
        const std::vector<uint8_t> png(sPng.begin(), sPng.end());
        const CGltfWriter glb = sampleScene(png, true), text = sampleScene(png, false);
        isOK = ctl::s2file(sGltfDir + "scene.glb", bytesText(glb.toGlb())) &&
               ctl::s2file(sGltfDir + "scene.gltf", text.toGltf(EBufferMode::File, "scene.bin")) &&
               ctl::s2file(sGltfDir + "scene.bin", bytesText(text.binBytes()));
    }
    if (!isOK)
        std::fprintf(stderr, "vo-gen-assets: cannot write the glTF sample in %s\n", sGltfDir.c_str());
    return isOK;
}

} // namespace voasset
