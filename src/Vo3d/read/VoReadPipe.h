// What the two-thread OBJ readings (VoObjReadPipe, VoObjFullPipe) share: a
// worker thread parses batches of lines into arrays, the calling thread
// takes them in order, appends the arrays to its own and acts on the rest.
// Here: the queue between the two, the array sizes a batch records, the
// appending, and the calling thread's loop with its progress and cancel.
#pragma once

#include "VoModelLoaderText.h"
#include "VoReadProgress.h"

#include <Vo3d.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace Vo3d {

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

// Room in m's arrays for about the sizes of the batch before (and an eighth
// more), so that a batch's arrays do not grow step by step.
inline void reserveLike(TMeshData& m, const TArySizes& last)
{
    auto room = [](size_t n) { return n + n / 8; };
    m.m_verts.getAry().reserve(room(last.m_nVert));
    m.m_texCords.getAry().reserve(room(last.m_nTexCo));
    m.m_normals.getAry().reserve(room(last.m_nNorm));
    m.m_faces.getAry().reserve(room(last.m_nFace));
}

// Appends s[pos, end) to d; pos becomes end.
template <class T> void copyRun(std::vector<T>& d, const std::vector<T>& s, size_t& pos, size_t end)
{
    if (pos >= end)
        return;
    d.insert(d.end(), s.begin() + (std::ptrdiff_t)pos, s.begin() + (std::ptrdiff_t)end);
    pos = end;
}

// copyRun, but a whole batch array going into an empty one is moved (the
// batch gets the empty one's memory).
template <class T> void appendRun(std::vector<T>& d, std::vector<T>& s, size_t& pos, size_t end)
{
    if (pos < end && d.empty() && pos == 0 && end == s.size()) {
        d.swap(s);
        pos = end; // the moved array reads as empty afterwards
        return;
    }
    copyRun(d, s, pos, end);
}

// Where the calling thread is in a batch's arrays: appends each run of
// positions, texture coordinates and normals to a mesh.
struct TRunPos {
    size_t m_v = 0, m_t = 0, m_n = 0, m_f = 0;

    void appendElems(TMeshData& dst, TMeshData& src, const TArySizes& end)
    {
        appendRun(dst.m_verts.getAry(), src.m_verts.getAry(), m_v, end.m_nVert);
        appendRun(dst.m_texCords.getAry(), src.m_texCords.getAry(), m_t, end.m_nTexCo);
        appendRun(dst.m_normals.getAry(), src.m_normals.getAry(), m_n, end.m_nNorm);
    }
};

// Batches from the worker to the calling thread, in order; the worker waits
// while a few are queued, so that memory stays bounded.
template <class TBatch> class CBatchQueue {
public:
    // False when the reading was cancelled (the batch is dropped).
    bool push(std::unique_ptr<TBatch> p)
    {
        std::unique_lock<std::mutex> lk(m_mtx);
        m_cv.wait(lk, [&] { return m_isCancelled || m_q.size() < K_maxQueued; });
        if (m_isCancelled)
            return false;
        m_q.push_back(std::move(p));
        m_cv.notify_all();
        return true;
    }
    std::unique_ptr<TBatch> pop()
    {
        std::unique_lock<std::mutex> lk(m_mtx);
        m_isTakerWaiting = m_q.empty();
        m_cv.wait(lk, [&] { return !m_q.empty(); });
        m_isTakerWaiting = false;
        std::unique_ptr<TBatch> p = std::move(m_q.front());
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
    // Whether the calling thread waits for a batch (or has just been woken
    // for one and not yet taken it).
    bool isTakerWaiting()
    {
        std::lock_guard<std::mutex> lk(m_mtx);
        return m_isTakerWaiting;
    }

private:
    static const size_t K_maxQueued = 4;
    std::mutex m_mtx;
    std::condition_variable m_cv;
    std::deque<std::unique_ptr<TBatch>> m_q;
    bool m_isCancelled = false;
    bool m_isTakerWaiting = false;
};

// The worker's side: fresh batches, each with room for about what the last
// one with elements held, filled by fill (bool(TBatch&, bool isTakerIdle),
// false for the last one; isTakerIdle: the calling thread was waiting for a
// batch when it began) from rd, with the bytes of text each took, pushed
// until the last one or a cancel.
template <class TBatch, class FFill> void fillBatches(CLineReader& rd, CBatchQueue<TBatch>& q, FFill& fill)
{
    TArySizes last;
    for (;;) {
        std::unique_ptr<TBatch> p(new TBatch);
        reserveLike(p->m_mesh, last);
        const size_t taken = rd.taken();
        const bool isLast = !fill(*p, q.isTakerWaiting());
        p->m_nBytes = rd.taken() - taken;
        const TArySizes sizes(p->m_mesh);
        if (sizes.m_nVert + sizes.m_nTexCo + sizes.m_nNorm + sizes.m_nFace > 0)
            last = sizes; // (a batch left to the calling thread as text has none)
        if (!q.push(std::move(p)) || isLast)
            return;
    }
}

// How the calling thread's side of a two-thread reading ended.
enum TE_pipeRun {
    K_pipe_noThread,  // the worker could not be started: nothing was read
    K_pipe_ended,     // the last batch was taken, or a batch stopped the reading
    K_pipe_cancelled, // the progress asked to cancel
};

// Fills batches on a worker thread (fillBatches). Here each batch goes to
// take (bool(TBatch&): false after the last batch or one that stops the
// reading); after each other one its m_nBytes go to pProgress (may be null),
// which is polled. The progress follows the batches taken here: the worker
// may read the whole text long before this thread is done with it.
template <class TBatch, class FFill, class FTake>
TE_pipeRun runReadPipe(CLineReader& rd, CReadProgress* pProgress, FFill fill, FTake take)
{
    CBatchQueue<TBatch> q;
    rd.setCountsDone(false);
    std::thread worker;
    try {
        worker = std::thread([&] { fillBatches(rd, q, fill); });
    } catch (const std::system_error&) {
        rd.setCountsDone(true);
        return K_pipe_noThread; // no thread to be had: the caller reads on its own
    }
    TE_pipeRun r = K_pipe_ended;
    for (;;) {
        std::unique_ptr<TBatch> p = q.pop();
        if (!take(*p))
            break;
        if (pProgress) {
            pProgress->addDone(p->m_nBytes);
            if (!pProgress->poll()) {
                r = K_pipe_cancelled;
                break;
            }
        }
    }
    q.cancel(); // the worker has ended or is about to: nothing more is read
    worker.join();
    return r;
}

} // namespace Vo3d
