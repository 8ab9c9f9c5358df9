// Regular-file reading (see ctlFileIn.h).
#include "ctlFileIn.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>

namespace ctl {

CFileIn::~CFileIn()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CFileIn::open(const string& sFile)
{
    // Non-blocking open: opening a pipe must not stall before it is refused.
    m_fd = ::open(sFile.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        return false;
    struct stat st;
    if (::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // On 32-bit targets a file may be larger than size_t holds.
        const unsigned long long n = st.st_size > 0 ? (unsigned long long)st.st_size : 0;
        m_size = n > SIZE_MAX ? SIZE_MAX : (size_t)n;
        return true;
    }
    m_isNotRegular = true;
    ::close(m_fd);
    m_fd = -1;
    return false;
}

size_t CFileIn::read(char* p, size_t n)
{
    for (;;) {
        const ssize_t r = ::read(m_fd, p, n);
        if (r >= 0)
            return (size_t)r;
        if (errno != EINTR) {
            m_hasError = true;
            return 0;
        }
    }
}

namespace {

// Reads to the end of the file, growing out as needed: the size seen at
// opening is only a hint (files in /proc report 0, others change).
template <class TBuf> TE_fileRead readAll(const string& sFile, TBuf& out, size_t maxBytes)
{
    out.clear();
    CFileIn f;
    if (!f.open(sFile))
        return f.isNotRegular() ? TE_fileRead::NotRegular : TE_fileRead::CannotOpen;
    if (f.size() > maxBytes)
        return TE_fileRead::TooLarge;
    const size_t K_step = 64 * 1024;
    size_t n = 0;
    try {
        out.resize(std::max<size_t>(f.size(), 1));
        for (;;) {
            if (n == out.size()) {
                if (n > maxBytes)
                    break;
                // One byte past the cap tells a file that is too large.
                const size_t room = maxBytes - n;
                out.resize(n + std::min(std::max(n, K_step), room < SIZE_MAX ? room + 1 : room));
            }
            const size_t r = f.read((char*)&out[n], out.size() - n);
            if (r == 0)
                break;
            n += r;
        }
    } catch (const std::exception&) {
        TBuf().swap(out);
        return TE_fileRead::OutOfMemory;
    }
    const TE_fileRead res = f.hasError() ? TE_fileRead::ReadError : n > maxBytes ? TE_fileRead::TooLarge : TE_fileRead::OK;
    if (res != TE_fileRead::OK) {
        TBuf().swap(out);
        return res;
    }
    out.resize(n);
    return res;
}

} // namespace

TE_fileRead readWholeFile(const string& sFile, std::string& out, size_t maxBytes)
{
    return readAll(sFile, out, maxBytes);
}

TE_fileRead readWholeFile(const string& sFile, std::vector<unsigned char>& out, size_t maxBytes)
{
    return readAll(sFile, out, maxBytes);
}

} // namespace ctl
