// Decodes the pictures of the textures a model file names. Without workers
// each one is decoded when it is added, on the reading thread, so its log
// lines come where the name was read. With workers (threads of its own,
// started at the first texture) pictures decode beside the reading, and
// finish() has the reading thread decode what is left before it waits.
#pragma once

#include "VoModelRead.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace Vo3d {

class CReadProgress;

class CTexDecoder {
public:
    CTexDecoder(int nWorkers, CReadProgress* pProgress);
    ~CTexDecoder();
    CTexDecoder(const CTexDecoder&) = delete;
    CTexDecoder& operator=(const CTexDecoder&) = delete;

    void add(const Sp<TTexRead>& p);
    // Every texture added is decoded (or skipped after a cancel) on return.
    void finish();
    // What each worker thread runs: jobs until finish() closes the queue.
    void work();

private:
    struct TJob {
        Sp<TTexRead> m_pTex;
        size_t m_nBytes;
    };
    void decode(const TJob& job);
    // Takes and decodes one queued job; false when the queue is empty.
    bool decodeNext();
    void startWorkers();

    const int m_nWorkers;
    CReadProgress* const m_pProgress;
    std::vector<std::thread> m_threads;
    std::mutex m_mtx;
    std::condition_variable m_cv;
    std::deque<TJob> m_queue;
    bool m_isClosed = false;
};

// Decodes the file of t into its picture (a compressed PVR file is not
// decoded: the engine uploads none).
void decodeTexRead(TTexRead& t);

} // namespace Vo3d
