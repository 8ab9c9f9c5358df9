// The stb_image decoder itself, limited to the formats CFormatAdp_stb
// serves and reading from memory only.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 16384
#include <stb/stb_image.h>

#include "ctlStbImage.h"

namespace ctl {

void stbFailureClear() { stbi__g_failure_reason = nullptr; }

string stbFailureText()
{
    const char* p = stbi_failure_reason();
    return p && *p ? string(p) : string("unknown decoder error");
}

} // namespace ctl
