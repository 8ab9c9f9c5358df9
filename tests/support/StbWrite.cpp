// The image writer tests make their JPEG, BMP and TGA files with
// (stb_image_write; library VoStbWrite, include <stb/stb_image_write.h>).
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
