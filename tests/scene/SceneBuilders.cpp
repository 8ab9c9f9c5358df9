// Scenes shared by the image tests, the leak test and the frame benchmark.
#include "SceneBuilders.h"

#include <glm/gtc/quaternion.hpp>

using namespace Vo3d;

namespace votest {

const char* const K_sDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

Sp<VoScene> buildLitCubeScene()
{
    auto scn = makeSp<VoScene>();
    auto cube = makeSp<VoObject>(VoModel::createCube(TVec3(0.5f), TVec3(0.0f), TColor(0.9f, 0.35f, 0.1f, 1.0f)));
    cube->setPos(TVec3(0.0f, 0.0f, -3.0f));
    cube->setQuat(glm::angleAxis(glm::radians(35.0f), TVec3(0, 1, 0)) *
                  glm::angleAxis(glm::radians(25.0f), TVec3(1, 0, 0)));
    scn->addObj(cube);
    // Light from above, front and right, so the three faces in view get three
    // different shades.
    scn->getLights()[0]->pointAt(TVec3(-1.0f, -2.0f, -4.0f));
    return scn;
}

VoImg makeCheckerImage(int size)
{
    VoImg img(TSize((float)size, (float)size));
    const int cell = size / 8 > 0 ? size / 8 : 1;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            const int cx = x / cell, cy = y / cell;
            VoImg::TPixel c = ((cx + cy) % 2) ? VoImg::TPixel(220, 30, 30, 255) : VoImg::TPixel(255, 255, 255, 255);
            if (cx == 0 && cy == 0)
                c = VoImg::TPixel(30, 30, 220, 255);
            img.setPx(TPos((float)x, (float)y), c);
        }
    return img;
}

} // namespace votest
