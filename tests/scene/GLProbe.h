// Small helpers for the recorded-call tests of the scene layer.
#pragma once

#include <GLRecorder.h>
#include <Vo3d.h>

#include <GLES2/gl2.h>

#include <string>
#include <vector>

namespace votest {

// Location of a uniform of the program that is current now.
inline GLint uniformLoc(const char* sName)
{
    GLint prog = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &prog);
    return prog ? glGetUniformLocation((GLuint)prog, sName) : -1;
}

// Recorded calls of one function whose first argument is the location loc.
inline std::vector<GLCall> callsAt(const std::vector<GLCall>& calls, const std::string& name, GLint loc)
{
    std::vector<GLCall> out;
    for (const GLCall& c : calls)
        if (c.name == name && c.i(0) == loc)
            out.push_back(c);
    return out;
}

// The 16 floats a glUniformMatrix4fv call sent, as a matrix.
inline Vo3d::TMat4 sentMat4(const GLCall& c)
{
    Vo3d::TMat4 m(0.0f);
    for (int k = 0; k < 16 && k < (int)c.values.size(); k++)
        m[k / 4][k % 4] = (float)c.values[(size_t)k];
    return m;
}

inline bool matNear(const Vo3d::TMat4& a, const Vo3d::TMat4& b, float eps = 1e-4f)
{
    for (int c = 0; c < 4; c++)
        for (int r = 0; r < 4; r++)
            if (std::abs(a[c][r] - b[c][r]) > eps)
                return false;
    return true;
}

} // namespace votest
