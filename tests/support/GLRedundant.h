// Test helper: finds recorded GL calls that set state already in force,
// judged only by what the record itself set before (the first call of each
// kind never counts). State followed: program, buffer bindings, enabled
// attribute arrays and their pointers, active unit and bound textures,
// capabilities, blend function, clear colour, viewport, texture parameters
// of the bound texture, and each uniform location's value per program.
//
//     votest::GLRecording rec;  ... one frame ...
//     EXPECT_EQ(votest::redundantCalls(rec.calls()), std::vector<std::string>{});
#pragma once

#include "GLRecorder.h"

#include <GLES2/gl2.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace votest {

// A float written with every digit it has.
inline std::string exactNum(double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

inline std::vector<std::string> redundantCalls(const std::vector<GLCall>& calls)
{
    std::map<std::string, std::string> state;
    std::vector<std::string> out;
    int64_t prog = -1, unit = 0, arrayBuf = -1;
    std::map<int64_t, int64_t> texOfUnit;
    auto argsFrom = [](const GLCall& c, size_t first) {
        std::string s;
        for (size_t k = first; k < c.args.size(); k++)
            s += (c.args[k].isFloat ? exactNum(c.args[k].f) : std::to_string(c.args[k].i)) + ",";
        return s;
    };
    auto set = [&](const GLCall& c, const std::string& key, const std::string& val) {
        auto it = state.find(key);
        if (it != state.end() && it->second == val)
            out.push_back(c.toStr());
        state[key] = val;
    };
    for (const GLCall& c : calls) {
        const std::string& n = c.name;
        if (n == "glUseProgram") {
            set(c, "program", argsFrom(c, 0));
            prog = c.i(0);
        } else if (n == "glBindBuffer") {
            set(c, "buffer:" + std::to_string(c.i(0)), std::to_string(c.i(1)));
            if (c.u(0) == GL_ARRAY_BUFFER)
                arrayBuf = c.i(1);
        } else if (n == "glEnableVertexAttribArray" || n == "glDisableVertexAttribArray") {
            set(c, "attrib:" + std::to_string(c.i(0)), n);
        } else if (n == "glVertexAttribPointer") {
            set(c, "pointer:" + std::to_string(c.i(0)), std::to_string(arrayBuf) + ":" + argsFrom(c, 1));
        } else if (n == "glActiveTexture") {
            set(c, "unit", argsFrom(c, 0));
            unit = c.i(0);
        } else if (n == "glBindTexture") {
            set(c, "texture:" + std::to_string(unit), argsFrom(c, 0));
            texOfUnit[unit] = c.i(1);
        } else if (n == "glTexParameteri" || n == "glTexParameterf") {
            set(c, "texparam:" + std::to_string(texOfUnit[unit]) + ":" + std::to_string(c.i(1)), argsFrom(c, 2));
        } else if (n == "glEnable" || n == "glDisable") {
            set(c, "cap:" + std::to_string(c.i(0)), n);
        } else if (n == "glBlendFunc" || n == "glClearColor" || n == "glViewport") {
            set(c, n, argsFrom(c, 0));
        } else if (n.rfind("glUniform", 0) == 0) {
            // The array forms carry a pointer: compare the values it held.
            const bool isArray = n.back() == 'v';
            std::string val = n;
            if (isArray)
                for (double v : c.values)
                    val += exactNum(v) + ";";
            else
                val += argsFrom(c, 1);
            set(c, "uniform:" + std::to_string(prog) + ":" + std::to_string(c.i(0)), val);
        }
    }
    return out;
}

} // namespace votest
