// The crate sample (see CrateSample.h).
#include "CrateSample.h"

#include <ctl.h>

#include <stb/stb_image_write.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace voasset {

namespace {

std::string num(float f)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", (double)f);
    return buf;
}

std::string crateObj()
{
    std::string s = "# VoEng crate sample, written by vo-gen-assets the way exporters write models\n"
                    "mtllib crate.mtl\n"
                    "o Crate\n";
    // Corners of a cube of half size 0.5 resting on y = 0.
    for (int i = 0; i < 8; i++)
        s += "v " + num((i & 1) ? 0.5f : -0.5f) + " " + num((i & 2) ? 1.0f : 0.0f) + " " + num((i & 4) ? 0.5f : -0.5f) + "\n";
    s += "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
    s += "vn 1 0 0\nvn -1 0 0\nvn 0 1 0\nvn 0 -1 0\nvn 0 0 1\nvn 0 0 -1\n";
    s += "usemtl Wood Planks\n"
         "f 2/1/1 4/2/1 8/3/1 6/4/1\n"  // +x (corners 1, 3, 7, 5 from 0)
         "f 5/1/2 7/2/2 3/3/2 1/4/2\n"  // -x
         "f 5/1/5 6/2/5 8/3/5 7/4/5\n"  // +z
         "f 2/1/6 1/2/6 3/3/6 4/4/6\n"  // -z
         "f 1/1/4 2/2/4 6/3/4 5/4/4\n"  // bottom
         "usemtl Dark Wood\n"
         "f 3/1/3 7/2/3 8/3/3 4/4/3\n"; // top
    // The barrel: an octagonal prism beside the crate, every index relative.
    s += "o Barrel\n";
    const int n = 8;
    for (int i = 0; i < n; i++) {
        const float a = 6.2831853f * (float)i / (float)n;
        const float x = 1.3f + 0.35f * std::cos(a), z = 0.35f * std::sin(a);
        s += "v " + num(x) + " 0.0000 " + num(z) + "\nv " + num(x) + " 0.9000 " + num(z) + "\n";
    }
    for (int i = 0; i <= n; i++)
        s += "vt " + num((float)i / (float)n) + " 0.0000\nvt " + num((float)i / (float)n) + " 1.0000\n";
    s += "usemtl Barrel Metal\ns 1\n";
    auto rel = [](int k, int count) { return std::to_string(k - count); }; // k from 0
    for (int i = 0; i < n; i++) {
        const int j = (i + 1) % n;
        // Positions: 2 n of them, bottom at 2 i, top at 2 i + 1; texture
        // coordinates: 2 (n + 1).
        // Bottom i, top i, top j, bottom j: facing outwards.
        s += "f " + rel(2 * i, 2 * n) + "/" + rel(2 * i, 2 * (n + 1)) + " " + rel(2 * i + 1, 2 * n) + "/" +
             rel(2 * i + 1, 2 * (n + 1)) + " " + rel(2 * j + 1, 2 * n) + "/" + rel(2 * (i + 1) + 1, 2 * (n + 1)) +
             " " + rel(2 * j, 2 * n) + "/" + rel(2 * (i + 1), 2 * (n + 1)) + "\n";
    }
    // The caps: the bottom facing down, the top facing up.
    s += "s off\nf";
    for (int i = 0; i < n; i++)
        s += " " + rel(2 * i, 2 * n);
    s += "\nf";
    for (int i = n; i-- > 0;)
        s += " " + rel(2 * i + 1, 2 * n);
    s += "\n";
    // A concave arrow standing in front of the crate, pointing right.
    s += "o Arrow\nusemtl Arrow Paint\n";
    const float arrow[7][2] = {{-0.6f, 0.35f}, {0.0f, 0.35f}, {0.0f, 0.15f}, {0.6f, 0.55f}, {0.0f, 0.95f}, {0.0f, 0.75f}, {-0.6f, 0.75f}};
    for (const auto& p : arrow)
        s += "v " + num(p[0]) + " " + num(p[1]) + " 0.8000\n";
    s += "f -7 -6 -5 -4 -3 -2 -1\n";
    return s;
}

std::string crateMtl()
{
    return "# VoEng crate sample materials, written by vo-gen-assets\n"
           "newmtl Wood Planks\nKa 1.0 1.0 1.0\nKd 0.9 0.9 0.9\nKs 0.1 0.1 0.1\nNs 20\n"
           "map_Kd -s 1 1 1 -bm 1.0 textures\\wood planks.jpg\n\n"
           "newmtl Dark Wood\nKa 1.0 1.0 1.0\nKd 0.55 0.45 0.4\nKs 0.1 0.1 0.1\nNs 20\n"
           "map_Kd -clamp off textures/wood planks.jpg\n\n"
           "newmtl Barrel Metal\nKa 0.3 0.3 0.3\nKd 0.45 0.5 0.55\nKs 0.8 0.8 0.8\nNs 60\n\n"
           "newmtl Arrow Paint\nKa 0.3 0.3 0.3\nKd 0.85 0.12 0.1\nKs 0.3 0.3 0.3\nNs 30\n";
}

// 64 x 64 planks of 16 rows with a dark gap between them and a grain, in
// integer arithmetic so that the file is the same on every machine.
bool writePlanks(const std::string& sFile)
{
    const int size = 64;
    std::vector<unsigned char> rgb((size_t)size * size * 3);
    for (int y = 0; y < size; y++) {
        const int plank = y / 16;
        for (int x = 0; x < size; x++) {
            const int grain = ((x * 7 + y * 13 + plank * 29) % 11) - 5 + (((x + plank * 17) / 6) % 3) * 6;
            const bool isGap = y % 16 == 15;
            const int base = isGap ? 60 : 170 - plank * 12 + grain;
            unsigned char* p = &rgb[((size_t)y * size + (size_t)x) * 3];
            p[0] = (unsigned char)base;
            p[1] = (unsigned char)(base * 2 / 3);
            p[2] = (unsigned char)(base / 3);
        }
    }
    return stbi_write_jpg(sFile.c_str(), size, size, 3, rgb.data(), 90) != 0;
}

} // namespace

bool writeCrateSample(const std::string& sDir)
{
    ::mkdir((sDir + "textures").c_str(), 0755);
    const bool isOK = ctl::s2file(sDir + "crate.obj", crateObj()) && ctl::s2file(sDir + "crate.mtl", crateMtl()) &&
                      writePlanks(sDir + "textures/wood planks.jpg");
    if (!isOK)
        std::fprintf(stderr, "vo-gen-assets: cannot write the crate sample in %s\n", sDir.c_str());
    return isOK;
}

} // namespace voasset
