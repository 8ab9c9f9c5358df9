// Two-thread full OBJ reading: the common lines stored by a worker thread,
// the others acted on by the calling thread (see VoObjFullPipe.h).
#include "VoObjFullPipe.h"

#include "VoModelLoaderFull.h"
#include "VoObjLineScan.h"

namespace Vo3d {

// A line the calling thread reads itself: its number, its text in the
// batch's m_text, and the sizes the batch's arrays had before it.
struct TFullEvent {
    size_t m_lnCnt = 0;
    size_t m_b = 0, m_e = 0;
    TArySizes m_at;
};

// What the worker read from one run of lines: positions, texture
// coordinates and normals in m_mesh, triangles (indices from 0) in m_tris.
// Or, for a batch the calling thread reads itself (m_rawLn > 0), only the
// text of its lines.
struct TFullBatch {
    TMeshData m_mesh;
    vector<TTri32> m_tris;
    vector<TFullEvent> m_events;
    string m_text; // of the events' lines, one after the other; or all lines, each ended by "\n"
    size_t m_rawLn = 0; // > 0: the batch is m_text alone, this the number of its first line
    bool m_isLast = false;
    size_t m_nBytes = 0; // of the text its lines took
};

namespace {

// The sizes of a batch's arrays, its triangles counted as faces.
TArySizes sizesOf(const TFullBatch& b)
{
    TArySizes s(b.m_mesh);
    s.m_nFace = b.m_tris.size();
    return s;
}

// The worker's reading of lines: the common ones into the batch's arrays,
// every other one recorded as an event. It counts the elements of the whole
// file (each "v", "vt" or "vn" line adds one, whatever it holds), so that
// it knows which triangles name elements read before.
class CFullLineSorter {
public:
    // Up to nLines lines of rd into b; false when the text ended or a line
    // stopped the reading. With isForCaller, b keeps only the text: the
    // calling thread reads the whole batch itself (only the elements are
    // counted here).
    bool readBatch(CLineReader& rd, size_t nLines, TFullBatch& b, bool isForCaller)
    {
        for (size_t i = 0; i < nLines; i++) {
            if (!rd.next())
                return false;
            const bool isOn = isForCaller ? passLine(rd.lnCnt(), rd.lnBegin(), rd.lnEnd(), b)
                                          : readLine(rd.lnCnt(), rd.lnBegin(), rd.lnEnd(), b);
            if (!isOn)
                return false;
        }
        return true;
    }

private:
    // A line left to the calling thread, counted. Never line 1: the first
    // batch is always read here.
    bool passLine(size_t lnCnt, const char* p, const char* e, TFullBatch& b)
    {
        if (b.m_rawLn == 0)
            b.m_rawLn = lnCnt;
        b.m_text.append(p, e);
        b.m_text += '\n';
        TToken cmd;
        countElem(readLineKey(p, e, cmd));
        return true;
    }
    // False: the line stops the reading (UTF-16 text).
    bool readLine(size_t lnCnt, const char* p, const char* e, TFullBatch& b)
    {
        if (lnCnt != 1) {
            if (!readCommon(p, e, b))
                addEvent(lnCnt, p, e, b);
            return true;
        }
        addEvent(lnCnt, p, e, b); // the calling thread checks the encoding
        if (looksUtf16(p, e))
            return false;
        p += hasUtf8Bom(p, e) ? 3 : 0;
        TToken cmd;
        countElem(readLineKey(p, e, cmd));
        return true;
    }
    // Whether the line needs nothing more than what is done here.
    bool readCommon(const char* p, const char* e, TFullBatch& b)
    {
        TToken cmd;
        const TE_lineKey key = readLineKey(p, e, cmd);
        countElem(key);
        switch (key) {
        case K_lkey_blank: return true;
        case K_lkey_v:
        case K_lkey_vn:
        case K_lkey_vt: return scanPlainElem(key, p, e, b.m_mesh);
        case K_lkey_f: return readTriangle(p, e, b.m_tris);
        default: return false;
        }
    }
    void countElem(TE_lineKey key)
    {
        m_counts[0] += size_t(key == K_lkey_v);
        m_counts[1] += size_t(key == K_lkey_vt);
        m_counts[2] += size_t(key == K_lkey_vn);
    }
    bool readTriangle(const char* p, const char* e, vector<TTri32>& a) const
    {
        TTri32 f;
        if (!scanPlainTriangle(p, e, m_counts, f))
            return false;
        a.push_back(f);
        return true;
    }
    static void addEvent(size_t lnCnt, const char* p, const char* e, TFullBatch& b)
    {
        TFullEvent ev;
        ev.m_lnCnt = lnCnt;
        ev.m_b = b.m_text.size();
        b.m_text.append(p, e);
        ev.m_e = b.m_text.size();
        ev.m_at = sizesOf(b);
        b.m_events.push_back(ev);
    }

    size_t m_counts[3] = {0, 0, 0}; // positions, texture coordinates, normals
};

} // namespace

bool CObjFullPipe::run(VoModelLoaderFull& ldr, CLineReader& rd, bool& isStopped)
{
    const size_t batchLines = ldr.m_cfg.m_batchLines > 0 ? ldr.m_cfg.m_batchLines : 1;
    CFullLineSorter sorter;
    // On the worker: the next batchLines lines. A batch begun while the
    // calling thread has nothing to do is left to it, which reads it as the
    // one-thread loop does: otherwise the worker would parse nearly the
    // whole file while the calling thread waits for it. The first batch is
    // the worker's (it checks line 1).
    bool isFirst = true;
    auto fill = [&](TFullBatch& b, bool isTakerIdle) {
        b.m_isLast = !sorter.readBatch(rd, batchLines, b, isTakerIdle && !isFirst);
        isFirst = false;
        return !b.m_isLast;
    };
    auto take = [&](TFullBatch& b) {
        isStopped = !CObjFullPipe(ldr).replay(b);
        return !isStopped && !b.m_isLast;
    };
    const TE_pipeRun r = runReadPipe<TFullBatch>(rd, ldr.m_pProgress, fill, take);
    isStopped = isStopped || r == K_pipe_cancelled;
    return r != K_pipe_noThread;
}

bool CObjFullPipe::replay(TFullBatch& b)
{
    if (b.m_rawLn > 0) {
        CLineReader rd(b.m_text.data(), b.m_text.size(), b.m_rawLn);
        return m_ldr.readObjFullLoop(rd);
    }
    const TArySizes all = sizesOf(b);
    for (const TFullEvent& ev : b.m_events) {
        appendUpTo(b, ev.m_at);
        const char* const pText = b.m_text.data();
        if (!m_ldr.readObjFullLine(ev.m_lnCnt, pText + ev.m_b, pText + ev.m_e))
            return false;
    }
    appendUpTo(b, all);
    return true;
}

void CObjFullPipe::appendUpTo(TFullBatch& b, const TArySizes& end)
{
    m_pos.appendElems(m_ldr.m_meshData, b.m_mesh, end);
    // Only events change the current part: a run of triangles is all its.
    // Copied, not moved into a new part: the batch's memory, freed, then
    // serves the worker's next batches, which would otherwise touch fresh
    // pages (a page fault each) for every part.
    if (m_pos.m_f < end.m_nFace)
        copyRun(m_ldr.curPart().m_tris, b.m_tris, m_pos.m_f, end.m_nFace);
}

} // namespace Vo3d
