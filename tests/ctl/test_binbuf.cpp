// BinBuf: checked access, clipping copies, growth and file input/output.
#include <ctl.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "CtlTestPaths.h"
#include "LogCapture.h"

#include <cstdio>
#include <cstdint>
#include <fstream>

using namespace ctl;

namespace {

// The buffer is sized first because setAt refuses an index past the end and does not grow it.
BinBuf bufOf(std::initializer_list<TByte> bytes)
{
    BinBuf b;
    b.setSize(bytes.size());
    size_t i = 0;
    for (TByte d : bytes)
        b.setAt(i++, d);
    return b;
}

// Copies the content out, so that a failed comparison prints the bytes. The loop stays below
// size(), so it triggers no error callback.
std::vector<TByte> bytesOf(const BinBuf& b)
{
    std::vector<TByte> v;
    for (size_t i = 0; i < b.size(); i++)
        v.push_back(b[i]);
    return v;
}

// Records rejected accesses.
struct ErrLog {
    // The rejected index, then true for a write and false for a read.
    std::vector<std::pair<size_t, bool>> calls;
    BinBuf::TErrFuncCB cb()
    {
        // The callback holds this, so the ErrLog must stay alive and in place as long as the
        // buffer may report to it.
        return [this](const BinBuf&, size_t idx, bool isWrite) { calls.push_back({idx, isWrite}); };
    }
};

} // namespace

TEST(BinBuf, NewBufferIsEmpty)
{
    BinBuf b;
    EXPECT_EQ(b.size(), 0u);
    EXPECT_EQ(b.getBuf(), nullptr);
    // 0xEE is the answer to a read outside the buffer. It can also be a stored byte, so the value
    // alone does not prove an error.
    EXPECT_EQ(b[0], 0xEE);
    EXPECT_FALSE(b.setAt(0, 1));
}

TEST(BinBuf, OutOfRangeAccessAnswersAndCallsBack)
{
    BinBuf b = bufOf({1, 2, 3, 4});
    ErrLog log;
    EXPECT_EQ(b[b.size()], 0xEE); // no callback yet: only answers
    b.setFuncCB(log.cb());
    EXPECT_EQ(b[3], 4);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(b[4], 0xEE);
    EXPECT_FALSE(b.setAt(4, 9));
    // The largest index would slip through a bounds test that adds 1 to it, since the sum wraps to
    // 0.
    EXPECT_EQ(b[SIZE_MAX], 0xEE);
    // The valid read of b[3] and the read made before the callback was set are both absent.
    EXPECT_EQ(log.calls, (std::vector<std::pair<size_t, bool>>{{4, false}, {4, true}, {SIZE_MAX, false}}));
    EXPECT_EQ(bytesOf(b), (std::vector<TByte>{1, 2, 3, 4}));
}

TEST(BinBuf, FillAndPickClipAtTheEnd)
{
    const TByte src[10] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    BinBuf b = bufOf({0, 0, 0, 0});
    // Ten bytes are offered at offset 2 of a 4-byte buffer: two fit, and the return value is the
    // number copied.
    EXPECT_EQ(b.fill(src, 2, 10), 2u);
    EXPECT_EQ(bytesOf(b), (std::vector<TByte>{0, 0, 10, 11}));
    // An offset equal to the size leaves no room, so nothing is copied.
    EXPECT_EQ(b.fill(src, 4, 10), 0u);
    EXPECT_EQ(b.fill(src, SIZE_MAX, 10), 0u);
    EXPECT_EQ(b.fill(src, 0, 0), 0u);
    // Writes 10 and 11 to indexes 1 and 2. Index 3 keeps the 11 of the first fill.
    EXPECT_EQ(b.fill(src, 1, 2), 2u);
    EXPECT_EQ(bytesOf(b), (std::vector<TByte>{0, 10, 11, 11}));
    // The buffer now holds 10, 11, 12, 13, which the picks below rely on. An end computed as
    // offset plus count could wrap at such counts.
    EXPECT_EQ(b.fill(src, 0, SIZE_MAX), 4u); // huge counts cannot wrap

    TByte out[10] = {};
    EXPECT_EQ(b.pick(out, 2, 10), 2u);
    EXPECT_EQ(out[0], 12);
    EXPECT_EQ(out[1], 13);
    // The byte after the two copied ones is still 0, so pick wrote no further than it reported.
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(b.pick(out, 4, 10), 0u);
    EXPECT_EQ(b.pick(out, 1, SIZE_MAX), 3u);
}

TEST(BinBuf, CopiesOwnTheirBytesAndNotTheCallback)
{
    ErrLog log;
    BinBuf a = bufOf({1, 2, 3});
    a.setFuncCB(log.cb());
    BinBuf b(a);
    EXPECT_NE(b.getBuf(), a.getBuf());
    EXPECT_EQ(bytesOf(b), bytesOf(a));
    b.setAt(0, 99);
    EXPECT_EQ(a[0], 1);
    // Out of range for the copy. The log stays empty because the callback remained with a.
    EXPECT_EQ(b[7], 0xEE);
    EXPECT_TRUE(log.calls.empty());

    BinBuf c = bufOf({5});
    c = a;
    EXPECT_EQ(bytesOf(c), (std::vector<TByte>{1, 2, 3}));
    // Source and target are the same object here, so an assignment that released the target's
    // block first would lose the bytes it has to copy.
    const BinBuf& cSelf = c;
    c = cSelf; // self-assignment keeps the bytes
    EXPECT_EQ(bytesOf(c), (std::vector<TByte>{1, 2, 3}));
    EXPECT_TRUE(c.copy(BinBuf()));
    EXPECT_EQ(c.size(), 0u);
}

TEST(BinBuf, AppendKeepsOldBytesFirst)
{
    BinBuf a = bufOf({1, 2});
    EXPECT_TRUE(a.append(bufOf({3, 4, 5})));
    EXPECT_EQ(bytesOf(a), (std::vector<TByte>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(a.append(BinBuf()));
    EXPECT_EQ(a.size(), 5u);
    // The source grows during the call, so its old size and bytes must be used: 5 bytes become 10,
    // not more.
    EXPECT_TRUE(a.append(a));
    EXPECT_EQ(bytesOf(a), (std::vector<TByte>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5}));
    BinBuf e;
    EXPECT_TRUE(e.append(bufOf({7})));
    EXPECT_EQ(bytesOf(e), (std::vector<TByte>{7}));
}

TEST(BinBuf, SizingAndConstructors)
{
    BinBuf b;
    EXPECT_TRUE(b.setSize(16));
    EXPECT_EQ(b.size(), 16u);
    EXPECT_NE(b.getBuf(), nullptr);
    b.clear();
    EXPECT_EQ(b.size(), 0u);
    EXPECT_EQ(b.getBuf(), nullptr);

    // A block that cannot be had leaves an empty buffer.
    b.setSize(4);
    // The four bytes held before are given up as well: a failed resize does not fall back to the
    // old content.
    EXPECT_FALSE(b.setSize(SIZE_MAX));
    EXPECT_EQ(b.size(), 0u);
    EXPECT_EQ(b.getBuf(), nullptr);
    // A constructor cannot return false, so size 0 is how a failed allocation shows.
    EXPECT_EQ(BinBuf(SIZE_MAX - 1).size(), 0u);

    EXPECT_EQ(BinBuf((size_t)5).size(), 5u);
    const TByte src[3] = {7, 8, 9};
    EXPECT_EQ(bytesOf(BinBuf(src, 3)), (std::vector<TByte>{7, 8, 9}));
    EXPECT_EQ(BinBuf(src, 0).size(), 0u);
    // A negative count must be caught before it becomes a size_t, where -3 would be a huge number.
    EXPECT_EQ(BinBuf(src, -3).size(), 0u);
    EXPECT_EQ(BinBuf(nullptr, 3).size(), 0u);
}

TEST(BinBuf, AdoptTakesAMallocBlockWithoutACopy)
{
    BinBuf b = bufOf({1, 2});
    // The block is not freed in this test, since adopt passes its ownership to the buffer.
    TByte* p = static_cast<TByte*>(std::malloc(3));
    ASSERT_NE(p, nullptr);
    p[0] = 4, p[1] = 5, p[2] = 6;
    b.adopt(p, 3);
    // The same address proves that the block was taken over and not copied. The two bytes held
    // before are gone.
    EXPECT_EQ(b.getBuf(), p);
    EXPECT_EQ(bytesOf(b), (std::vector<TByte>{4, 5, 6}));
    // Moved on with the block; a null block empties the buffer.
    BinBuf c(std::move(b));
    EXPECT_EQ(c.getBuf(), p);
    // The count of 9 is ignored, because there is no block to go with it.
    c.adopt(nullptr, 9);
    EXPECT_EQ(c.size(), 0u);
    EXPECT_EQ(c.getBuf(), nullptr);
}

TEST(BinBufFile, SaveAndLoadRoundTrip)
{
    const string sFile = votest::outPath("ctl_binbuf_1000.bin");
    BinBuf b;
    ASSERT_TRUE(b.setSize(1000));
    // The shifted term keeps the pattern from repeating every 256 bytes: index 256 gives 32 where
    // index 0 gives 0, so a misplaced block would be noticed.
    for (size_t i = 0; i < 1000; i++)
        b.setAt(i, (TByte)(i * 37 + (i >> 3)));
    // A newline, a carriage return and 0x1A are bytes that text-mode file access may change on
    // some platforms.
    b.setAt(10, '\n');
    b.setAt(11, '\r');
    b.setAt(12, 0x1A);
    ASSERT_TRUE(b.saveFile(sFile));

    // Starts with a byte of its own, to show that loading replaces the content and does not
    // append.
    BinBuf r = bufOf({1});
    votest::LogCapture cap;
    EXPECT_TRUE(r.loadFile(sFile));
    EXPECT_EQ(r.size(), 1000u);
    EXPECT_EQ(bytesOf(r), bytesOf(b));
    EXPECT_TRUE(cap.lines().empty());

    EXPECT_TRUE(BinBuf().saveFile(sFile)); // empty buffer: empty file
    EXPECT_TRUE(r.loadFile(sFile));
    EXPECT_EQ(r.size(), 0u);
    std::remove(sFile.c_str());
}

TEST(BinBufFile, FailuresAreReportedCleanly)
{
    votest::LogCapture cap;
    const string sMissing = votest::outPath("missing.bin");
    BinBuf b = bufOf({1, 2, 3});
    EXPECT_FALSE(b.loadFile(sMissing));
    EXPECT_EQ(bytesOf(b), (std::vector<TByte>{1, 2, 3})); // unchanged
    EXPECT_EQ(cap.lines(), std::vector<string>{"ctl:ERROR:Failed load file [" + sMissing + "]\n"});

    // Opens but cannot be read as a file: false and an empty buffer.
    cap.clear();
    // An empty name gives the output folder itself. Unlike a missing file, it costs the buffer its
    // old bytes.
    const string sDir = votest::outPath("");
    EXPECT_FALSE(b.loadFile(sDir));
    EXPECT_EQ(b.size(), 0u);
    EXPECT_EQ(cap.count("Failed load file [" + sDir + "]"), 1u);

    // Saving logs nothing, it answers.
    cap.clear();
    EXPECT_FALSE(bufOf({1}).saveFile(votest::outPath("no-such-dir/x.bin")));
    // On Linux this device can be opened but refuses writes for lack of space, so the error comes
    // after a successful open, possibly only when buffered bytes are flushed.
    EXPECT_FALSE(bufOf({1, 2}).saveFile("/dev/full"));
    EXPECT_TRUE(cap.lines().empty());
}
