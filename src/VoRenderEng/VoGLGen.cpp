// GL context generations and the list of live device objects.
#include "core/VoGLGen.h"

#include <atomic>
#include <mutex>

namespace Vo3d {

// The live objects of the running generation, as an intrusive list: making
// and dropping an object costs no allocation.
struct TGLGenList {
    std::mutex m_mtx;
    TGLGenStamp* m_pHead = nullptr;
    size_t m_num = 0;
    uint32_t m_lastGen = 0;
    // Written under m_mtx but atomic, so current() can read it without the lock; 0 means no
    // generation is running.
    std::atomic<uint32_t> m_curGen{0};

    void link(TGLGenStamp& s)
    {
        s.m_pPrev = nullptr;
        s.m_pNext = m_pHead;
        if (m_pHead)
            m_pHead->m_pPrev = &s;
        m_pHead = &s;
        s.m_isListed = true;
        m_num++;
    }
    void unlink(TGLGenStamp& s)
    {
        // Makes a second unlink harmless: a stamp emptied out by end() is unlinked again by its
        // destructor.
        if (!s.m_isListed)
            return;
        if (s.m_pPrev)
            s.m_pPrev->m_pNext = s.m_pNext;
        else
            m_pHead = s.m_pNext;
        if (s.m_pNext)
            s.m_pNext->m_pPrev = s.m_pPrev;
        s.m_pPrev = s.m_pNext = nullptr;
        s.m_isListed = false;
        m_num--;
    }
    // Empties the list; with isRelease each object deletes its GL objects.
    void end(bool isRelease)
    {
        std::lock_guard<std::mutex> lock(m_mtx);
        while (m_pHead) {
            TGLGenStamp& s = *m_pHead;
            unlink(s);
            // releaseGL() runs with m_mtx held, here and in dropGL(), so it must not make, drop or
            // destroy another stamp: the mutex cannot be locked twice by one thread.
            if (isRelease && !s.m_isReleased)
                s.releaseGL();
            s.m_isReleased = true;
        }
        // Cleared only after the loop, so isLive() still holds inside releaseGL().
        m_curGen = 0;
    }
};

namespace {
// Never destroyed: device objects may outlive static destruction order.
TGLGenList& genList()
{
    static TGLGenList* s_pList = new TGLGenList();
    return *s_pList;
}
} // namespace

uint32_t TGLGenStamp::current() { return genList().m_curGen.load(); }

uint32_t TGLGenStamp::beginIfEnded()
{
    TGLGenList& l = genList();
    std::lock_guard<std::mutex> lock(l.m_mtx);
    if (l.m_curGen.load() == 0) {
        // Numbers go on from the last one rather than restart: after generation 1 ends the next is
        // 2, so a stamp left from 1 does not pass for a live one.
        l.m_lastGen++;
        if (l.m_lastGen == 0) // after 2^32 contexts: 0 stays "none"
            l.m_lastGen = 1;
        l.m_curGen = l.m_lastGen;
    }
    return l.m_curGen.load();
}

void TGLGenStamp::endAndRelease() { genList().end(true); }

void TGLGenStamp::endLost() { genList().end(false); }

size_t TGLGenStamp::liveCount()
{
    TGLGenList& l = genList();
    std::lock_guard<std::mutex> lock(l.m_mtx);
    return l.m_num;
}

TGLGenStamp::TGLGenStamp() : TGLGenStamp(current()) {}

TGLGenStamp::TGLGenStamp(uint32_t gen) : m_gen(gen)
{
    TGLGenList& l = genList();
    std::lock_guard<std::mutex> lock(l.m_mtx);
    // Tested again under the lock, since the generation may have ended after the caller read it;
    // such a stamp starts out released and unlisted.
    if (gen != 0 && gen == l.m_curGen.load())
        l.link(*this);
    else
        m_isReleased = true; // nothing can be made
}

// Only takes the stamp off the list and calls no releaseGL(); GL objects still held have to go
// through dropGL() first.
TGLGenStamp::~TGLGenStamp()
{
    TGLGenList& l = genList();
    std::lock_guard<std::mutex> lock(l.m_mtx);
    l.unlink(*this);
}

bool TGLGenStamp::isLive() const { return !m_isReleased && m_gen == current(); }

void TGLGenStamp::dropGL()
{
    TGLGenList& l = genList();
    std::lock_guard<std::mutex> lock(l.m_mtx);
    // GL names of an ended generation are not deleted, as a new context may use the same numbers
    // for other objects.
    const bool isLiveNow = !m_isReleased && m_gen == l.m_curGen.load();
    l.unlink(*this);
    if (isLiveNow)
        releaseGL(); // still live while it deletes
    m_isReleased = true;
}

bool TGLGenStamp::adoptCurrentGen()
{
    TGLGenList& l = genList();
    std::lock_guard<std::mutex> lock(l.m_mtx);
    const uint32_t cur = l.m_curGen.load();
    // False means there is nothing to redo: no generation runs, or the stamp is already live in
    // it.
    if (cur == 0 || (!m_isReleased && m_gen == cur))
        return false;
    l.unlink(*this);
    m_gen = cur;
    m_isReleased = false;
    // Lets warnDead() speak once more if this new generation ends too.
    m_hasWarned = false;
    l.link(*this);
    return true;
}

void TGLGenStamp::warnDead(const string& sWhat) const
{
    if (m_hasWarned)
        return;
    m_hasWarned = true;
    if (m_gen == 0)
        logWarn(sWhat + " skipped: made while no engine ran");
    else
        logWarn(sWhat + " skipped: its GL context [" + v2s(m_gen) + "] has ended");
}

} // namespace Vo3d
