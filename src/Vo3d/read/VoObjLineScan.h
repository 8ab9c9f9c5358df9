// Scanning OBJ lines without acting on them: the keyword of a line (both
// readers), and for the full reader (VoModelLoaderFull.h) and its
// two-thread reading's worker (VoObjFullPipe.h) the text encoding of the
// first line and the common face.
#pragma once

#include "VoModelLoaderText.h"

#include <Vo3d.h>

namespace Vo3d {

enum TE_lineKey {
    K_lkey_blank, // an empty line, blanks only, or a "#" comment
    K_lkey_other,
    K_lkey_v,
    K_lkey_vt,
    K_lkey_vn,
    K_lkey_f,
    K_lkey_o,
    K_lkey_s,
    K_lkey_lp,
    K_lkey_mtllib,
    K_lkey_usemtl
};

// The keyword of the line [p, e) into cmd and what it is; p moves past it.
TE_lineKey readLineKey(const char*& p, const char* e, TToken& cmd);

// UTF-16 text starts with its byte-order mark, or, without one, has a zero
// byte beside each ASCII letter.
bool looksUtf16(const char* p, const char* e);

// The common element line, [p, e) after its keyword key (v, vn or vt):
// exactly three plain numbers for "v" and "vn", two for "vt" (stored with t
// counted from the top, as textures count it), appended to m's array. False,
// with nothing appended, for any other line.
bool scanPlainElem(TE_lineKey key, const char* p, const char* e, TMeshData& m);

// The full reader's triangles: 32-bit corner indices into the whole file's
// arrays, a third of the size of TMeshData faces.
typedef TMeshTris::TTri TTri32;

// The end of the indices the full reader keeps (32-bit, the top bit marks
// generated elements): a file with more elements would not fit in memory.
const uint32_t K_fullIdxEnd = (uint32_t)1 << 31;

// The common face, [p, e) after "f": three "v/t/n" corners of indices from 1
// that name elements read before (counts[]: positions, texture coordinates,
// normals so far) and lie below K_fullIdxEnd, into f with indices from 0.
// False for any other line.
bool scanPlainTriangle(const char* p, const char* e, const size_t counts[3], TTri32& f);

} // namespace Vo3d
