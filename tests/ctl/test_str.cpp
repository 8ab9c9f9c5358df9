// Text, file-name, whole-file helpers and the text forms of 2D values.
#include <ctl.h>

#include <gtest/gtest.h>

#include "CtlTestPaths.h"
#include "LogCapture.h"

#include <cstdio>

using namespace ctl;

TEST(Str, TokensAreMaximalRunsWithoutEmptyOnes)
{
    struct Case {
        string s, sDelim;
        std::vector<string> tokens;
    };
    // sDelim is a set of single characters, not one separator string, so ", b" and ";;" both split
    // once. An empty set returns the text as one token. The last row passes explicit lengths so
    // that the zero byte counts as text and as a delimiter.
    const Case cases[] = {
        {",,a, b;;c,,", ", ;", {"a", "b", "c"}},
        {"", ", ;", {}},
        {",;, ", ", ;", {}},
        {"one two", "", {"one two"}},
        {"x", ",", {"x"}},
        {"1\t2\r\n3", K_sDelimeterIn, {"1", "2", "3"}},
        {string("a\0b", 3), string("\0", 1), {"a", "b"}},
    };
    for (const Case& c : cases) {
        string sCopy = c.s;
        EXPECT_EQ(s2tokens(sCopy, c.sDelim), c.tokens) << "text: " << c.s;
        EXPECT_EQ(sCopy, c.s);
    }
}

TEST(Str, ReplaceOnlyTheFirstOccurrence)
{
    // The steps build on one another: each call works on the text left by the one before.
    string s = "a-b-a";
    EXPECT_TRUE(sReplace(s, "a", "xyz"));
    EXPECT_EQ(s, "xyz-b-a");
    EXPECT_FALSE(sReplace(s, "q", "r"));
    EXPECT_EQ(s, "xyz-b-a");
    // An empty search text matches at position 0, so the replacement is inserted in front.
    EXPECT_TRUE(sReplace(s, "", "<"));
    EXPECT_EQ(s, "<xyz-b-a");
    EXPECT_TRUE(sReplace(s, "-b-a", ""));
    EXPECT_EQ(s, "<xyz");
}

TEST(Str, CaseMappingTouchesOnlyAsciiLetters)
{
    // \xC3\x84 is a UTF-8 capital letter with a lower-case partner; it must stay as it is, since
    // changing single bytes could break multi-byte text.
    const string s = "AbC-9_z\xC3\x84\xFF";
    EXPECT_EQ(s2lower(s), "abc-9_z\xC3\x84\xFF");
    EXPECT_EQ(s2upper(s), "ABC-9_Z\xC3\x84\xFF");
}

TEST(Str, FileNameParts)
{
    struct Case {
        string sFile, sExt, sPath, sNoPath, sBase;
    };
    // The extension starts after the last dot of the whole text, even one in a folder name:
    // "a/b.c/file" gives "c/file". The base name looks for its dot after the last slash or
    // backslash, so it is still "file". Path and sNoPath joined always give back sFile in these
    // rows.
    const Case cases[] = {
        {"a/b.c/file", "c/file", "a/b.c/", "file", "file"},
        {"name.", "", "", "name.", "name"},
        {"IMG.PNG", "PNG", "", "IMG.PNG", "IMG"},
        {"dir\\sub/file.obj", "obj", "dir\\sub/", "file.obj", "file"},
        {"file.obj", "obj", "", "file.obj", "file"},
        {"/x/y/model.part.obj", "obj", "/x/y/", "model.part.obj", "model.part"},
        {".hidden", "hidden", "", ".hidden", ""},
        {"noext", "", "", "noext", "noext"},
        {"", "", "", "", ""},
        {"dir/", "", "dir/", "", ""},
        {"c:\\tex\\wall.Png", "Png", "c:\\tex\\", "wall.Png", "wall"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sFileExt(c.sFile), c.sExt) << c.sFile;
        EXPECT_EQ(sFilePath(c.sFile), c.sPath) << c.sFile;
        EXPECT_EQ(sFileNoPath(c.sFile), c.sNoPath) << c.sFile;
        EXPECT_EQ(sFileBase(c.sFile), c.sBase) << c.sFile;
    }
}

TEST(StrFile, WholeFilesRoundTripByteForByte)
{
    const string sFile = votest::outPath("ctl_str_roundtrip.bin");
    // The explicit length keeps the bytes after the embedded zero. CR LF and \x1A would show a
    // text-mode read or write on Windows.
    string s("line1\r\nline2\n\0\xFF\x1A tail", 20);
    for (int i = 0; i < 40000; i++) // longer than one read chunk
        s += (char)(i * 7);
    ASSERT_TRUE(s2file(sFile, s));
    bool isOK = false;
    EXPECT_EQ(sFromFile(sFile, isOK), s);
    EXPECT_TRUE(isOK);

    ASSERT_TRUE(s2file(sFile, "")); // truncates
    // Reset so that the flag must come from this call; empty text alone cannot tell an empty file
    // from a failed read.
    isOK = false;
    EXPECT_EQ(sFromFile(sFile, isOK), "");
    EXPECT_TRUE(isOK);
    std::remove(sFile.c_str());
}

TEST(StrFile, UnopenableFilesAreReportedAndLogged)
{
    votest::LogCapture cap;
    const string sMissing = votest::outPath("no-such-dir/none.txt");
    // Starts true so that the later false proves the call wrote it.
    bool isOK = true;
    EXPECT_EQ(sFromFile(sMissing, isOK), "");
    EXPECT_FALSE(isOK);
    EXPECT_FALSE(s2file(sMissing, "x"));
    // One line from the failed read and one from the failed write, with the same wording.
    EXPECT_EQ(cap.lines(), std::vector<string>(2, "ctl:ERROR:Fail to open file [" + sMissing + "]\n"));

    // A folder opens on some systems but cannot be read as a file.
    cap.clear();
    isOK = true;
    EXPECT_EQ(sFromFile(votest::outPath(""), isOK), "");
    EXPECT_FALSE(isOK);
    EXPECT_EQ(cap.count("ctl:ERROR:Fail to open file [" + votest::outPath("") + "]"), 1u);
}

TEST(StrFile, WriteFailureIsReported)
{
    votest::LogCapture cap;
    // On Linux /dev/full opens normally but rejects writes as if the disk were full, so this
    // reaches the write error and not the open error.
    EXPECT_FALSE(s2file("/dev/full", string(100000, 'x')));
    EXPECT_EQ(cap.lines(), std::vector<string>{"ctl:ERROR:Fail to write file [/dev/full]\n"});
}

TEST(Str2d, ValuesToText)
{
    EXPECT_EQ(v2s2d(TSize(256, 128)), "256,128");
    EXPECT_EQ(v2s2d(TPos(-1.5f, 0.25f)), "-1.5,0.25");
    EXPECT_EQ(v2s2d(TRect(TPos(0, 0), TPos(1.5f, 2))), "0,0,1.5,2");
}

TEST(Str2d, TextToValues)
{
    TSize sz(1, 1);
    EXPECT_TRUE(s2v2d("640, 480", sz));
    EXPECT_EQ(sz, TSize(640, 480));
    // Tabs, semicolons and line breaks separate too, and the surplus third number is ignored.
    EXPECT_TRUE(s2v2d("\t3;4\r\n5", sz));
    EXPECT_EQ(sz, TSize(3, 4));

    sz = TSize(7, 8);
    // Too few tokens are rejected before anything is stored, so even the readable 640 does not
    // reach sz.w.
    EXPECT_FALSE(s2v2d("640", sz));
    EXPECT_EQ(sz, TSize(7, 8));
    EXPECT_FALSE(s2v2d("", sz));
    EXPECT_EQ(sz, TSize(7, 8));
    // The second number is read only after the first succeeded.
    EXPECT_FALSE(s2v2d("w 9", sz));
    EXPECT_EQ(sz.h, 8.0f);
    EXPECT_FALSE(s2v2d("9 h", sz));
    // A failed call can leave a partial result: 9 was stored before "h" was refused.
    EXPECT_EQ(sz.w, 9.0f);

    TPos pos;
    EXPECT_TRUE(s2v2d("-2,3.5,ignored", pos));
    EXPECT_EQ(pos, TPos(-2, 3.5f));

    TRect r;
    EXPECT_TRUE(s2v2d("1;2;3;4", r));
    EXPECT_EQ(r, TRect(1, 2, 3, 4));
    TRect r2(9, 9, 9, 9);
    EXPECT_FALSE(s2v2d("1,2,3", r2));
    EXPECT_EQ(r2, TRect(9, 9, 9, 9));
    EXPECT_FALSE(s2v2d("1,2,x,4", r2));
    // Parsing stopped at "x", after 1 and 2 were stored; the 4 was not reached, so pos1.y keeps
    // its 9.
    EXPECT_EQ(r2.pos0, TPos(1, 2));
    EXPECT_EQ(r2.pos1.y, 9.0f);
}
