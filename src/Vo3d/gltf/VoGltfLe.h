// Little-endian numbers read byte by byte: glTF buffers and GLB headers are
// little endian whatever the machine, and the bytes may lie at any address.
#pragma once

#include <cstdint>
#include <cstring>

namespace Vo3d {
namespace gltf {

inline uint16_t leU16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }

inline uint32_t leU32(const uint8_t* p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

inline float leF32(const uint8_t* p)
{
    const uint32_t u = leU32(p);
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

} // namespace gltf
} // namespace Vo3d
