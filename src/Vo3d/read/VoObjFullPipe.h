// The two-thread reading of the full OBJ reader (see VoModelLoaderFull.h):
// a worker thread reads batches of lines and stores the common ones of
// every other batch itself; the calling thread acts on the rest, in file
// order.
#pragma once

#include "VoReadPipe.h"

namespace Vo3d {

class VoModelLoaderFull;
struct TFullBatch;

class CObjFullPipe {
public:
    // Reads rd's lines into ldr as its one-thread loop would, with
    // ldr.m_cfg.m_batchLines lines per batch; isStopped is set when a line
    // stopped the reading or the progress cancelled it. Returns false,
    // having read nothing, when the worker thread cannot be started.
    static bool run(VoModelLoaderFull& ldr, CLineReader& rd, bool& isStopped);

private:
    explicit CObjFullPipe(VoModelLoaderFull& ldr) : m_ldr(ldr) {}
    // One batch, in order; false when a line stopped the reading.
    bool replay(TFullBatch& b);
    // The batch's elements and triangles up to the sizes end.
    void appendUpTo(TFullBatch& b, const TArySizes& end);

    VoModelLoaderFull& m_ldr;
    TRunPos m_pos;
};

} // namespace Vo3d
