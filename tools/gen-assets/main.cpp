// vo-gen-assets: writes the sample model of the tests and the demo.
//
//   vo-gen-assets <folder>     (the repository keeps its output in res/samples/)
//
// Files: scene.obj (objects Torus, Box, Pyramid and Ring; "v/t/n" and "v//n"
// faces), scene.mtl (materials checker, stripes, metal, red), checker.png and
// tex/stripes.png (the latter named from a subfolder, as MTL files may);
// the crate sample for the full reading mode (see CrateSample.h); and the
// glTF sample in gltf/ (see GltfSample.h).
#include "CrateSample.h"
#include "GltfSample.h"
#include "VoObjWriter.h"

#include <ctl.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>

using ctl::VoImg;

namespace {

bool writeText(const std::string& sFile, const std::string& s)
{
    if (ctl::s2file(sFile, s))
        return true;
    std::fprintf(stderr, "vo-gen-assets: cannot write %s\n", sFile.c_str());
    return false;
}

// size x size cells of 8 x 8 pixels in two colours.
bool writeChecker(const std::string& sFile, int size, const VoImg::TPixel& c0, const VoImg::TPixel& c1)
{
    VoImg img(ctl::TSize((float)size, (float)size));
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++)
            img.setPx(ctl::TPos((float)x, (float)y), ((x / 8 + y / 8) % 2) ? c1 : c0);
    return img.saveFile(sFile);
}

// Horizontal stripes of 4 pixels, cycling through three colours.
bool writeStripes(const std::string& sFile, int size)
{
    const VoImg::TPixel cols[3] = {{230, 80, 40, 255}, {250, 220, 90, 255}, {60, 120, 220, 255}};
    VoImg img(ctl::TSize((float)size, (float)size));
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++)
            img.setPx(ctl::TPos((float)x, (float)y), cols[(y / 4) % 3]);
    return img.saveFile(sFile);
}

std::string sceneObj()
{
    std::string s = "# VoEng sample scene, written by vo-gen-assets\n";
    voasset::CObjWriter w(s);
    w.mtllib("scene.mtl");
    w.object("Torus");
    w.usemtl("checker");
    w.torus(0.6f, 0.25f, 24, 12, 0, 0, 0);
    w.object("Box");
    w.usemtl("metal");
    w.boxFlat(0.3f, 1.4f, 0, 0);
    w.object("Pyramid");
    w.usemtl("stripes");
    w.pyramid(0.35f, 0.7f, -1.4f, -0.3f, 0);
    w.object("Ring");
    w.usemtl("red");
    w.torus(0.3f, 0.06f, 16, 6, 0, 0.9f, 0);
    return s;
}

std::string sceneMtl()
{
    std::string s = "# VoEng sample materials, written by vo-gen-assets\n";
    voasset::TMtlDesc m;
    m.m_sName = "checker";
    m.m_kd[0] = m.m_kd[1] = m.m_kd[2] = 1.0f;
    m.m_sMapKd = "checker.png";
    voasset::appendMtl(s, m);
    m.m_sName = "stripes";
    m.m_sMapKd = "tex/stripes.png";
    voasset::appendMtl(s, m);
    m = voasset::TMtlDesc();
    m.m_sName = "metal";
    m.m_kd[0] = m.m_kd[1] = m.m_kd[2] = 0.6f;
    m.m_ks[0] = m.m_ks[1] = m.m_ks[2] = 0.9f;
    m.m_ns = 80.0f;
    voasset::appendMtl(s, m);
    m = voasset::TMtlDesc();
    m.m_sName = "red";
    m.m_kd[0] = 0.9f;
    m.m_kd[1] = m.m_kd[2] = 0.1f;
    m.m_d = 0.8f;
    voasset::appendMtl(s, m);
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vo-gen-assets <folder>\n");
        return 2;
    }
    std::string sDir = argv[1];
    if (sDir.empty() || sDir.back() != '/')
        sDir += "/";
    ::mkdir(sDir.c_str(), 0755);
    ::mkdir((sDir + "tex").c_str(), 0755);
    ::mkdir((sDir + "gltf").c_str(), 0755);
    const bool isOK = writeText(sDir + "scene.obj", sceneObj()) && writeText(sDir + "scene.mtl", sceneMtl()) &&
                      writeChecker(sDir + "checker.png", 64, {255, 255, 255, 255}, {40, 90, 200, 255}) &&
                      writeStripes(sDir + "tex/stripes.png", 32) && voasset::writeCrateSample(sDir) &&
                      writeChecker(sDir + "gltf/checker.png", 32, {250, 250, 245, 255}, {200, 60, 50, 255}) &&
                      voasset::writeGltfSample(sDir);
    return isOK ? 0 : 1;
}
