// Progress of a model file reading (see VoReadProgress.h).
#include "VoReadProgress.h"

#include <algorithm>

namespace Vo3d {

// Turns byte counts into whole-percent callback calls, made by poll on the constructing thread
// alone. A false from the callback cancels for good.
CReadProgress::CReadProgress(std::function<bool(float)> onProgress)
    : m_onProgress(std::move(onProgress)), m_owner(std::this_thread::get_id())
{
}

bool CReadProgress::poll()
{
    if (m_isCancelled)
        return false;
    if (!m_onProgress || std::this_thread::get_id() != m_owner)
        return true;
    const size_t total = m_total, done = m_done;
    // Capped at 99 so that finish reports 1.0; 50 of 200 gives 25.
    const int percent = total == 0 ? 0 : (int)std::min<size_t>(99, (size_t)((double)done / (double)total * 100.0));
    // Calls the callback only when the percentage rises.
    if (percent <= m_lastPercent)
        return true;
    m_lastPercent = percent;
    if (!m_onProgress((float)percent / 100.0f))
        m_isCancelled = true;
    return !m_isCancelled;
}

void CReadProgress::finish()
{
    if (!m_isCancelled && m_onProgress)
        m_onProgress(1.0f);
}

} // namespace Vo3d
