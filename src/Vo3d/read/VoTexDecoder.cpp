// Texture pictures of a model file, decoded now or by workers (see
// VoTexDecoder.h).
#include "VoTexDecoder.h"

#include "VoReadProgress.h"

#include "ctl/ctlFileIn.h"

#include <system_error>

namespace Vo3d {

namespace {

// A worker's thread function (internal linkage: the thread's state type
// stays out of the library's exports).
void runWorker(CTexDecoder* p) { p->work(); }

// A file that cannot be opened counts as 0 bytes, so it moves neither the total nor the done
// count.
size_t fileBytes(const string& sFile)
{
    ctl::CFileIn f;
    return f.open(sFile) ? f.size() : 0;
}

} // namespace

// The && keeps loadFile() from running on a PVR file, which leaves m_isDecoded false.
void decodeTexRead(TTexRead& t) { t.m_isDecoded = !isTexFilePVR(t.m_sFile) && t.m_img.loadFile(t.m_sFile); }

CTexDecoder::CTexDecoder(int nWorkers, CReadProgress* pProgress) : m_nWorkers(nWorkers), m_pProgress(pProgress) {}

CTexDecoder::~CTexDecoder() { finish(); }

void CTexDecoder::add(const Sp<TTexRead>& p)
{
    // The size is measured once and carried in the job, so addTotal() and addDone() get the same
    // number even if the file changes in between.
    const TJob job{p, m_pProgress ? fileBytes(p->m_sFile) : 0};
    if (m_pProgress)
        m_pProgress->addTotal(job.m_nBytes);
    if (m_nWorkers <= 0) {
        decode(job);
        return;
    }
    if (m_threads.empty())
        startWorkers();
    std::lock_guard<std::mutex> lk(m_mtx);
    m_queue.push_back(job);
    m_cv.notify_one();
}

void CTexDecoder::decode(const TJob& job)
{
    // After a cancel the job is dropped with its texture undecoded and no bytes added; callers
    // keep taking jobs, so the queue still drains.
    if (m_pProgress && m_pProgress->isCancelled())
        return;
    decodeTexRead(*job.m_pTex);
    if (m_pProgress)
        m_pProgress->addDone(job.m_nBytes);
}

bool CTexDecoder::decodeNext()
{
    TJob job;
    {
        std::lock_guard<std::mutex> lk(m_mtx);
        if (m_queue.empty())
            return false;
        job = std::move(m_queue.front());
        m_queue.pop_front();
    }
    // Decoding runs outside the lock, so other threads can take or add jobs meanwhile.
    decode(job);
    return true;
}

void CTexDecoder::work()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lk(m_mtx);
            m_cv.wait(lk, [this] { return m_isClosed || !m_queue.empty(); });
            if (m_queue.empty())
                return; // closed and nothing left
        }
        // Another thread may take the job between the two locks; decodeNext() then returns false
        // and the loop waits again.
        decodeNext();
    }
}

void CTexDecoder::startWorkers()
{
    for (int i = 0; i < m_nWorkers; i++) {
        try {
            m_threads.emplace_back(runWorker, this);
        } catch (const std::system_error&) {
            break; // fewer threads: finish() decodes the rest here
        }
    }
}

void CTexDecoder::finish()
{
    while (decodeNext()) {
        if (m_pProgress)
            m_pProgress->poll();
    }
    {
        // The flag changes under the mutex, so a worker that has tested the condition but not yet
        // gone to sleep cannot miss the wake-up.
        std::lock_guard<std::mutex> lk(m_mtx);
        m_isClosed = true;
        m_cv.notify_all();
    }
    for (std::thread& t : m_threads)
        t.join();
    m_threads.clear();
    // Reopens the queue: a later add() finds no threads and starts new ones.
    m_isClosed = false;
}

} // namespace Vo3d
