// Two-thread OBJ reading: batches parsed on a worker thread, replayed on the
// calling thread (see VoObjReadPipe.h).
#include "VoObjReadPipe.h"

#include "VoModelLoader.h"
#include "VoReadPipe.h"

namespace Vo3d {

namespace {

// A line the calling thread acts on, with the sizes the batch's arrays had
// when it was read.
struct TObjEvent {
    enum TE_kind { K_err, K_mtllib, K_usemtl, K_object };
    TE_kind m_kind = K_err;
    string m_s; // message, file or name
    TArySizes m_at;
};

// What the worker read from one run of lines.
struct TObjBatch {
    TMeshData m_mesh;
    vector<TObjEvent> m_events;
    TE_objRead m_result = K_objRead_stop;
    bool m_isNumOK = true;
    size_t m_nBytes = 0; // of the text its lines took
};

// Records the lines the calling thread must act on.
class CRecordSink : public CObjLineSink {
public:
    CRecordSink() : CObjLineSink(nullptr) {}
    void start(TObjBatch& b)
    {
        m_pBatch = &b;
        m_pMesh = &b.m_mesh;
    }
    void onErr(const string& sMsg) override { add(TObjEvent::K_err, sMsg); }
    void onMtlLib(const TToken& sFile) override { add(TObjEvent::K_mtllib, sFile.str()); }
    void onUseMtl(const TToken& sName) override { add(TObjEvent::K_usemtl, sName.str()); }
    void onObject(const TToken& sName) override { add(TObjEvent::K_object, sName.str()); }

private:
    void add(TObjEvent::TE_kind kind, const string& s)
    {
        TObjEvent ev;
        ev.m_kind = kind;
        ev.m_s = s;
        ev.m_at = TArySizes(*m_pMesh);
        m_pBatch->m_events.push_back(std::move(ev));
    }

    TObjBatch* m_pBatch = nullptr;
};

} // namespace

// Replays batches on the calling thread; friend of VoModelLoader.
class CObjReplay {
public:
    explicit CObjReplay(VoModelLoader& ldr) : m_ldr(ldr) {}
    void replay(TObjBatch& b)
    {
        const TArySizes all(b.m_mesh);
        for (const TObjEvent& ev : b.m_events) {
            appendUpTo(b.m_mesh, ev.m_at);
            act(ev);
        }
        appendUpTo(b.m_mesh, all);
    }

private:
    void appendUpTo(TMeshData& src, const TArySizes& end)
    {
        TMeshData& dst = m_ldr.m_meshData;
        m_pos.appendElems(dst, src, end);
        appendRun(dst.m_faces.getAry(), src.m_faces.getAry(), m_pos.m_f, end.m_nFace);
    }
    void act(const TObjEvent& ev)
    {
        switch (ev.m_kind) {
        case TObjEvent::K_err: logErr(ev.m_s); break;
        case TObjEvent::K_mtllib: m_ldr.objMtlLib(ev.m_s); break;
        case TObjEvent::K_usemtl: m_ldr.objUseMtl(ev.m_s); break;
        case TObjEvent::K_object: m_ldr.objObject(ev.m_s); break;
        }
    }

    VoModelLoader& m_ldr;
    TRunPos m_pos;
};

bool CObjReadPipe::run(VoModelLoader& ldr, CLineReader& rd, bool& isOK, TE_objRead& r)
{
    const size_t batchLines = ldr.m_cfg.m_batchLines > 0 ? ldr.m_cfg.m_batchLines : 1;
    CRecordSink sink;
    // On the worker: the next batchLines lines (the last batch says how the
    // text ended or which line stopped the reading).
    auto fill = [&](TObjBatch& b, bool) {
        sink.start(b);
        const size_t lnEnd = rd.lnCnt() + batchLines;
        b.m_result = parseObjLines(rd, sink, lnEnd < rd.lnCnt() ? SIZE_MAX : lnEnd, b.m_isNumOK);
        return b.m_result == K_objRead_pause;
    };
    auto take = [&](TObjBatch& b) {
        CObjReplay(ldr).replay(b);
        isOK = b.m_isNumOK && isOK;
        r = b.m_result;
        return r == K_objRead_pause;
    };
    const TE_pipeRun run = runReadPipe<TObjBatch>(rd, ldr.m_pProgress, fill, take);
    if (run == K_pipe_cancelled)
        r = K_objRead_stop;
    return run != K_pipe_noThread;
}

} // namespace Vo3d
