// What a context-loss soak measures: resident memory of the process and the
// GL names alive in the current context.
#pragma once

#include <GLES2/gl2.h>

#include <unistd.h>

#include <cstddef>
#include <cstdio>

namespace vobench {

constexpr GLuint K_probeNames = 20000;

inline size_t residentBytes()
{
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
        resident = 0;
    std::fclose(f);
    return (size_t)resident * (size_t)sysconf(_SC_PAGESIZE);
}

struct TNames {
    size_t buffers = 0, textures = 0, programs = 0, framebuffers = 0;
};

// GL objects alive in the current context among the first K_probeNames names.
inline TNames liveNames()
{
    TNames n;
    for (GLuint i = 1; i <= K_probeNames; i++) {
        n.buffers += glIsBuffer(i) ? 1u : 0u;
        n.textures += glIsTexture(i) ? 1u : 0u;
        n.programs += glIsProgram(i) ? 1u : 0u;
        n.framebuffers += glIsFramebuffer(i) ? 1u : 0u;
    }
    return n;
}

} // namespace vobench
