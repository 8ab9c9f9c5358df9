// libFuzzer target: any bytes as a glTF file (JSON or GLB, told apart by
// content), read from memory as if it lay in the fuzz data folder (files it
// names are looked up there). A file read must hand over meshes whose every
// corner refers to an element, that pack into device buffers, and a node
// forest whose references are all in range.
#include "VoFuzzGltf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t n)
{
    vofuzz::runGltf(pData, n);
    return 0;
}
