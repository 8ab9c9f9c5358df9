// Progress of a model file reading: work done against work known, in bytes
// (the OBJ text read, the image files decoded), reported to the caller's
// callback as a growing fraction, once per whole percent at most, always on
// the thread that reads (the one that created it). Workers add bytes and
// look at the cancel flag only.
#pragma once

#include <Vo3d.h>

#include <atomic>
#include <functional>
#include <thread>

namespace Vo3d {

class CReadProgress {
public:
    explicit CReadProgress(std::function<bool(float)> onProgress);

    // Work that became known / was done; any thread.
    void addTotal(size_t n) { m_total += n; }
    void addDone(size_t n) { m_done += n; }
    // On the reading thread: reports a new whole percent (below 100) to the
    // callback; false once the callback asked to cancel. Elsewhere it only
    // tells whether the reading is cancelled.
    bool poll();
    // The reading is complete: reports 1 unless cancelled.
    void finish();
    bool isCancelled() const { return m_isCancelled; }

private:
    std::function<bool(float)> m_onProgress;
    std::thread::id m_owner;
    std::atomic<size_t> m_total{0};
    std::atomic<size_t> m_done{0};
    std::atomic<bool> m_isCancelled{false};
    int m_lastPercent = -1;
};

} // namespace Vo3d
