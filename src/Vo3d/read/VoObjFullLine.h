// Scanning the lines of the full OBJ reader (VoModelLoaderFull.h) without
// acting on them: their keyword, the text encoding of the first line and
// the common face. The reader and its two-thread reading's worker
// (VoObjFullPipe.h) both read lines through these.
#pragma once

#include "VoModelLoaderText.h"

#include <Vo3d.h>

namespace Vo3d {

enum TE_fullKey {
    K_fkey_blank, // an empty line, blanks only, or a "#" comment
    K_fkey_other,
    K_fkey_v,
    K_fkey_vt,
    K_fkey_vn,
    K_fkey_f,
    K_fkey_o,
    K_fkey_s,
    K_fkey_lp,
    K_fkey_mtllib,
    K_fkey_usemtl
};

// The keyword of the line [p, e) into cmd and what it is; p moves past it.
TE_fullKey readFullKey(const char*& p, const char* e, TToken& cmd);

// UTF-16 text starts with its byte-order mark, or, without one, has a zero
// byte beside each ASCII letter.
bool looksUtf16(const char* p, const char* e);

// The common face, [p, e) after "f": three "v/t/n" corners of indices from 1
// that name elements read before (counts[]: positions, texture coordinates,
// normals so far), into f with indices from 0. False for any other line.
bool scanPlainTriangle(const char* p, const char* e, const size_t counts[3], TMeshData::TFaceIdx& f);

} // namespace Vo3d
