// A headless w x h GL context for a benchmark, current on the calling thread
// while the object lives. When none can be made the benchmark is skipped
// with the host's message and the object tests false.
#pragma once

#include "VoHostEGL.h"

#include <benchmark/benchmark.h>

class CBenchHost {
public:
    CBenchHost(benchmark::State& st, int w, int h) : m_pHost(voHostCreate(w, h))
    {
        if (!m_pHost || !voHostMakeCurrent(m_pHost)) {
            st.SkipWithError(voHostLastError());
            voHostDestroy(m_pHost);
            m_pHost = nullptr;
        }
    }
    ~CBenchHost() { voHostDestroy(m_pHost); }
    CBenchHost(const CBenchHost&) = delete;
    CBenchHost& operator=(const CBenchHost&) = delete;
    explicit operator bool() const { return m_pHost != nullptr; }

private:
    VoHostEGL* m_pHost;
};
