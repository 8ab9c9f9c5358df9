// The two-thread OBJ reading of VoModelLoader (see VoModelLoader.h): a
// worker thread parses batches of lines, the calling thread replays them.
#pragma once

#include "VoObjLineParser.h"

namespace Vo3d {

class VoModelLoader;

class CObjReadPipe {
public:
    // Reads rd's lines into ldr as its one-thread reading would, with
    // ldr.m_cfg.m_batchLines lines per batch: isOK cleared when a number did
    // not convert, r how the reading ended. Returns false, having read
    // nothing, when the worker thread cannot be started.
    static bool run(VoModelLoader& ldr, CLineReader& rd, bool& isOK, TE_objRead& r);
};

} // namespace Vo3d
