/*
 * Points a file descriptor at a temporary file and returns what was written to it, piece by piece.
 * The constructor saves the original descriptor, take() reads on from m_off and copies the new
 * bytes to that original, and the destructor drains the rest before restoring it.
 */
#include "StdTap.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace votest {

namespace {

void flushStreams()
{
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
}

void writeAll(int fd, const std::string& s)
{
    size_t done = 0;
    while (done < s.size()) {
        const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n <= 0)
            return;
        done += (size_t)n;
    }
}

} // namespace

StdTap::StdTap(int fd, const std::string& sPrefix) : m_fd(fd), m_sPath(sPrefix + "XXXXXX")
{
    m_fdFile = ::mkstemp(&m_sPath[0]);
    if (m_fdFile < 0)
        return;
    // Text buffered before the switch must go to the original target, not into the capture.
    flushStreams();
    m_fdSaved = ::dup(fd);
    if (m_fdSaved < 0 || ::dup2(m_fdFile, fd) < 0) {
        if (m_fdSaved >= 0)
            ::close(m_fdSaved);
        m_fdSaved = -1;
    }
}

StdTap::~StdTap()
{
    if (m_fdSaved >= 0) {
        take();
        ::dup2(m_fdSaved, m_fd);
        ::close(m_fdSaved);
    }
    if (m_fdFile >= 0) {
        ::close(m_fdFile);
        ::unlink(m_sPath.c_str());
    }
}

std::string StdTap::take()
{
    if (m_fdSaved < 0)
        return std::string();
    flushStreams();
    std::string s;
    char buf[4096];
    for (;;) {
        // pread leaves alone the file offset that the redirected descriptor shares, so later
        // writes still append.
        const ssize_t n = ::pread(m_fdFile, buf, sizeof buf, (off_t)m_off);
        if (n <= 0)
            break;
        s.append(buf, (size_t)n);
        m_off += n;
    }
    writeAll(m_fdSaved, s);
    return s;
}

} // namespace votest
