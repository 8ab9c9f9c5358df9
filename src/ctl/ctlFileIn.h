// Reading files that come from outside: regular files only (a folder, a
// device or a pipe is refused, since reading one could block or never end),
// whole or in blocks, with a size cap and no exception escaping. Callers
// keep their own log lines: nothing here logs.
#pragma once

#include <ctl.h>

#include <cstddef>
#include <string>
#include <vector>

namespace ctl {

// A regular file open for reading.
class CFileIn {
public:
    CFileIn() {}
    ~CFileIn();
    CFileIn(const CFileIn&) = delete;
    CFileIn& operator=(const CFileIn&) = delete;

    // False when sFile is not a regular file that can be opened;
    // isNotRegular() then tells whether it opened as something else.
    bool open(const string& sFile);
    bool isNotRegular() const { return m_isNotRegular; }
    // Up to n bytes; 0 at the end of the file or after a read error.
    size_t read(char* p, size_t n);
    bool hasError() const { return m_hasError; }
    // The size the file had when it was opened (a hint: it may change).
    size_t size() const { return m_size; }

private:
    int m_fd = -1;
    bool m_hasError = false;
    bool m_isNotRegular = false;
    size_t m_size = 0;
};

// NotRegular: the name opens, but as a folder, a device or a pipe.
enum class TE_fileRead { OK, CannotOpen, NotRegular, TooLarge, ReadError, OutOfMemory };

// The whole of sFile into out (replacing what it held); more than maxBytes
// is TooLarge. On any failure out is left empty.
TE_fileRead readWholeFile(const string& sFile, std::string& out, size_t maxBytes = (size_t)-1);
TE_fileRead readWholeFile(const string& sFile, std::vector<unsigned char>& out, size_t maxBytes = (size_t)-1);

} // namespace ctl
