// Test helper: captures what the process writes to a file descriptor
// (standard output or standard error), the Android log records included,
// since Debian's liblog writes them to standard error.
//
//   votest::StdTap err(2, "/tmp/x-"); // from now on fd 2 goes to /tmp/x-XXXXXX
//   ...                            // code under test
//   std::string s = err.take();    // bytes written since the last take()
//
// take() also copies the bytes to the original descriptor, so a test run's
// output still shows everything. The destructor puts the descriptor back and
// removes the file; after a crash the file stays, with what was captured.
#pragma once

#include <string>

namespace votest {

class StdTap {
public:
    // Captures fd into a new file named sPrefix + six random characters.
    StdTap(int fd, const std::string& sPrefix);
    ~StdTap();
    StdTap(const StdTap&) = delete;
    StdTap& operator=(const StdTap&) = delete;

    // Whether the descriptor is being captured.
    bool ok() const { return m_fdSaved >= 0; }
    // Flushes the C and C++ streams, then returns the new bytes.
    std::string take();

private:
    int m_fd;
    int m_fdSaved = -1;
    int m_fdFile = -1;
    long long m_off = 0;
    std::string m_sPath;
};

} // namespace votest
