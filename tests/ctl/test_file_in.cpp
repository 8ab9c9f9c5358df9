// Reading files from outside: whole regular files, exactly, within a cap;
// folders, pipes and missing files refused at once, also by the image
// readers (a pipe named like a picture must not block the caller).
#include "ctl/ctlFileIn.h"

#include "CtlTestPaths.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace ctl;
using std::string;

namespace {

string writeFile(const string& sName, const string& s)
{
    const string sPath = votest::outPath(sName);
    // The temporary stream is closed at the end of this statement, so the bytes are written out
    // before a test opens the path.
    std::ofstream(sPath, std::ios::binary | std::ios::trunc) << s;
    return sPath;
}

// A named pipe nobody writes to.
string makeFifo(const string& sName)
{
    const string sPath = votest::outPath(sName);
    // mkfifo fails when the name exists, so a pipe left by an earlier run has to go first.
    std::remove(sPath.c_str());
    EXPECT_EQ(0, ::mkfifo(sPath.c_str(), 0600)) << sPath;
    return sPath;
}

string pattern(size_t n)
{
    string s(n, '\0');
    // The second term breaks the 256-byte period of i * 7: index 256 gives 1 where index 0 gives
    // 0. A block read twice or out of place would therefore show.
    for (size_t i = 0; i < n; i++)
        s[i] = (char)(i * 7 + i / 251);
    return s;
}

} // namespace

TEST(FileIn, WholeFilesExactlyAndWithinTheCap)
{
    // The cap is inclusive: 1000 bytes pass a cap of 1000 and 1001 do not. (size_t)-1 is the
    // largest possible cap, which leaves the size practically unlimited.
    struct {
        const char* sWhat;
        size_t n;
        size_t maxBytes;
        TE_fileRead want;
    } cases[] = {
        {"empty", 0, 100, TE_fileRead::OK},
        {"small", 5, 100, TE_fileRead::OK},
        {"several read blocks", 300000, (size_t)-1, TE_fileRead::OK},
        {"exactly the cap", 1000, 1000, TE_fileRead::OK},
        {"one byte past the cap", 1001, 1000, TE_fileRead::TooLarge},
    };
    for (const auto& c : cases) {
        const string sData = pattern(c.n);
        const string sFile = writeFile("file_in.bin", sData);
        // Both targets start with old content, since a success must replace it and a failure must
        // leave them empty.
        string s = "old";
        std::vector<unsigned char> v(3, 1);
        EXPECT_EQ(c.want, readWholeFile(sFile, s, c.maxBytes)) << c.sWhat;
        EXPECT_EQ(c.want, readWholeFile(sFile, v, c.maxBytes)) << c.sWhat;
        if (c.want == TE_fileRead::OK) {
            EXPECT_EQ(sData, s) << c.sWhat;
            EXPECT_EQ(sData, string(v.begin(), v.end())) << c.sWhat;
        } else {
            EXPECT_TRUE(s.empty() && v.empty()) << c.sWhat;
        }
    }
}

TEST(FileIn, FilesThatReportNoSizeAreReadToTheirEnd)
{
    string s;
    // Linux reports size 0 for such files although they have content, so a reader that trusted the
    // reported size would return nothing.
    ASSERT_EQ(TE_fileRead::OK, readWholeFile("/proc/self/status", s));
    EXPECT_NE(string::npos, s.find("Name:"));
}

TEST(FileIn, MissingFilesFoldersAndPipesAreRefused)
{
    const string sFifo = makeFifo("file_in.fifo");
    struct {
        string sFile;
        TE_fileRead want;
    } cases[] = {
        {votest::outPath("file_in_missing.bin"), TE_fileRead::CannotOpen},
        {votest::outPath(""), TE_fileRead::NotRegular},
        {sFifo, TE_fileRead::NotRegular},
    };
    for (const auto& c : cases) {
        string s = "old";
        // Opening a pipe for reading normally waits for a writer. None exists here, so a reader
        // that waited would hang the test instead of failing it.
        EXPECT_EQ(c.want, readWholeFile(c.sFile, s)) << c.sFile;
        EXPECT_TRUE(s.empty()) << c.sFile;
    }
    std::remove(sFifo.c_str());
}

TEST(FileIn, ImageReadersRefuseAPipeWithoutWaiting)
{
    for (const char* sName : {"file_in_pipe.png", "file_in_pipe.jpg"}) {
        const string sFifo = makeFifo(sName);
        votest::LogCapture log;
        // Starts with a known size, so that the check after the refused load can show the picture
        // was left alone.
        VoImg img(TSize(1, 1));
        EXPECT_FALSE(img.loadFile(sFifo)) << sName;
        // The failure must be logged exactly once, not by several layers in turn.
        EXPECT_EQ(1u, log.count("ctl:ERROR:Load VoImg Failed: --")) << log.text();
        EXPECT_EQ(TSize(1, 1), img.size());
        std::remove(sFifo.c_str());
    }
}
