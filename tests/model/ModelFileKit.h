// Test helpers for the two-stage model loading: generated OBJ files big
// enough to be read in several blocks, and the upload calls a loading made.
#pragma once

#include "GLRecorder.h"
#include "ModelTestLoader.h"

#include <string>
#include <vector>

namespace votest {

// An OBJ file of n x n quads (two triangles each) in the objects "row 0",
// "row 1", ..., about 120 bytes per quad, with the material "m" of mtl.
inline std::string writeGridObj(const std::string& sName, int n, const std::string& sMtlFile)
{
    std::string s = "mtllib " + sMtlFile + "\n";
    for (int y = 0; y <= n; y++)
        for (int x = 0; x <= n; x++)
            s += "v " + std::to_string(x) + " " + std::to_string(y) + " 0\n";
    s += "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\nusemtl m\n";
    for (int y = 0; y < n; y++) {
        s += "o row " + std::to_string(y) + "\n";
        for (int x = 0; x < n; x++) {
            const int a = y * (n + 1) + x + 1, b = a + 1, c = a + n + 2, d = a + n + 1;
            const std::string sa = std::to_string(a), sb = std::to_string(b), sc = std::to_string(c), sd = std::to_string(d);
            s += "f " + sa + "/1/1 " + sb + "/2/1 " + sc + "/3/1\nf " + sa + "/1/1 " + sc + "/3/1 " + sd + "/4/1\n";
        }
    }
    return writeTestFile(sName, s);
}

// The calls that put data on the device, as text: their names and sizes.
inline std::vector<std::string> uploadCalls(const std::vector<GLCall>& calls)
{
    std::vector<std::string> v;
    for (const GLCall& c : calls) {
        if (c.name == "glTexImage2D")
            v.push_back(c.name + " " + std::to_string(c.i(3)) + "x" + std::to_string(c.i(4)));
        else if (c.name == "glBufferData")
            v.push_back(c.name + " " + std::to_string(c.i(0)) + " " + std::to_string(c.i(1)));
        else if (c.name == "glGenTextures" || c.name == "glGenBuffers")
            v.push_back(c.name);
    }
    return v;
}

} // namespace votest
