// Two-thread OBJ reading: batches parsed on a worker thread, replayed on the
// calling thread (see VoObjReadPipe.h).
#include "VoObjReadPipe.h"

#include "VoModelLoader.h"
#include "VoReadProgress.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace Vo3d {

namespace {

// The sizes of a mesh's arrays.
struct TArySizes {
    size_t m_nVert = 0, m_nTexCo = 0, m_nNorm = 0, m_nFace = 0;
    TArySizes() {}
    explicit TArySizes(const TMeshData& m)
        : m_nVert(m.m_verts.size()), m_nTexCo(m.m_texCords.size()), m_nNorm(m.m_normals.size()),
          m_nFace(m.m_faces.size())
    {
    }
};

// A line the calling thread acts on, with the sizes the batch's arrays had
// when it was read.
struct TObjEvent {
    enum TE_kind { K_err, K_mtllib, K_usemtl, K_object };
    TE_kind m_kind = K_err;
    string m_s; // message, file or name
    TArySizes m_at;
};

// Room for about n elements (and an eighth more), so that a batch's arrays
// do not grow step by step.
template <class T> void reserveRoom(SafeAry<T>& a, size_t n) { a.getAry().reserve(n + n / 8); }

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

// Batches from the worker to the calling thread, in order; the worker waits
// while a few are queued, so that memory stays bounded.
class CBatchQueue {
public:
    // False when the reading was cancelled (the batch is dropped).
    bool push(std::unique_ptr<TObjBatch> p)
    {
        std::unique_lock<std::mutex> lk(m_mtx);
        m_cv.wait(lk, [&] { return m_isCancelled || m_q.size() < K_maxQueued; });
        if (m_isCancelled)
            return false;
        m_q.push_back(std::move(p));
        m_cv.notify_all();
        return true;
    }
    std::unique_ptr<TObjBatch> pop()
    {
        std::unique_lock<std::mutex> lk(m_mtx);
        m_cv.wait(lk, [&] { return !m_q.empty(); });
        std::unique_ptr<TObjBatch> p = std::move(m_q.front());
        m_q.pop_front();
        m_cv.notify_all();
        return p;
    }
    void cancel()
    {
        std::lock_guard<std::mutex> lk(m_mtx);
        m_isCancelled = true;
        m_cv.notify_all();
    }
    bool isCancelled()
    {
        std::lock_guard<std::mutex> lk(m_mtx);
        return m_isCancelled;
    }

private:
    static const size_t K_maxQueued = 4;
    std::mutex m_mtx;
    std::condition_variable m_cv;
    std::deque<std::unique_ptr<TObjBatch>> m_q;
    bool m_isCancelled = false;
};

// The worker: batches of lines until the text ends or a line stops the
// reading; the last batch says which.
void parseBatches(CLineReader& rd, size_t batchLines, CBatchQueue& q)
{
    CRecordSink sink;
    TArySizes last; // of the previous batch: the next one is about alike
    for (;;) {
        std::unique_ptr<TObjBatch> p(new TObjBatch);
        TMeshData& m = p->m_mesh;
        reserveRoom(m.m_verts, last.m_nVert);
        reserveRoom(m.m_texCords, last.m_nTexCo);
        reserveRoom(m.m_normals, last.m_nNorm);
        reserveRoom(m.m_faces, last.m_nFace);
        sink.start(*p);
        const size_t lnEnd = rd.lnCnt() + batchLines;
        const size_t taken = rd.taken();
        p->m_result = parseObjLines(rd, sink, lnEnd < rd.lnCnt() ? SIZE_MAX : lnEnd, p->m_isNumOK);
        p->m_nBytes = rd.taken() - taken;
        const bool isLast = p->m_result != K_objRead_pause;
        last = TArySizes(m);
        if (!q.push(std::move(p)) || isLast)
            return;
    }
}

// Appends src[pos, end) to dst; pos becomes end. A whole batch array going
// into an empty one is moved.
template <class T> void appendRun(SafeAry<T>& dst, SafeAry<T>& src, size_t& pos, size_t end)
{
    if (pos >= end)
        return; // nothing new (a moved array reads as empty afterwards)
    vector<T>& d = dst.getAry();
    vector<T>& s = src.getAry();
    if (d.empty() && pos == 0 && end == s.size())
        d.swap(s);
    else
        d.insert(d.end(), s.begin() + (std::ptrdiff_t)pos, s.begin() + (std::ptrdiff_t)end);
    pos = end;
}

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
        appendRun(dst.m_verts, src.m_verts, m_posV, end.m_nVert);
        appendRun(dst.m_texCords, src.m_texCords, m_posT, end.m_nTexCo);
        appendRun(dst.m_normals, src.m_normals, m_posN, end.m_nNorm);
        appendRun(dst.m_faces, src.m_faces, m_posF, end.m_nFace);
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
    size_t m_posV = 0, m_posT = 0, m_posN = 0, m_posF = 0;
};

bool CObjReadPipe::run(VoModelLoader& ldr, CLineReader& rd, bool& isOK, TE_objRead& r)
{
    CBatchQueue q;
    const size_t batchLines = ldr.m_cfg.m_batchLines > 0 ? ldr.m_cfg.m_batchLines : 1;
    // The progress follows the batches replayed here: the worker may read
    // the whole file long before this thread is done with it.
    rd.setCountsDone(false);
    std::thread worker;
    try {
        worker = std::thread(parseBatches, std::ref(rd), batchLines, std::ref(q));
    } catch (const std::system_error&) {
        rd.setCountsDone(true);
        return false; // no thread to be had: the caller reads on its own
    }
    for (;;) {
        std::unique_ptr<TObjBatch> p = q.pop();
        CObjReplay(ldr).replay(*p);
        isOK = p->m_isNumOK && isOK;
        r = p->m_result;
        if (r != K_objRead_pause)
            break;
        if (ldr.m_pProgress) {
            ldr.m_pProgress->addDone(p->m_nBytes);
            if (!ldr.m_pProgress->poll()) {
                r = K_objRead_stop;
                break;
            }
        }
    }
    q.cancel(); // the worker has ended or is about to: nothing more is read
    worker.join();
    return true;
}

} // namespace Vo3d
