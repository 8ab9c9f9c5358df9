// Logging: line format, filtering, the default sink and sink replacement.
#include <ctl.h>

#include <gtest/gtest.h>

#include "LogCapture.h"

#include <cstdint>

using namespace ctl;

namespace {

// What the default sink writes to standard output for one call.
std::string stdoutOf(void (*f)(const string&), const string& sMsg)
{
    // The capture has to begin before f runs, and GetCapturedStdout both ends it and returns the
    // text. Google Test allows one stdout capture at a time, so this helper cannot be called while
    // another is open.
    testing::internal::CaptureStdout();
    f(sMsg);
    return testing::internal::GetCapturedStdout();
}

} // namespace

TEST(Log, DefaultSinkWritesFinishedLinesToStdout)
{
    // Fatal on null because the next line dereferences the handler.
    ASSERT_NE(LogHandler::getCurHandler(), nullptr);
    EXPECT_EQ(LogHandler::getCurHandler()->getLogLevel(), L_INFO);

    struct Case {
        void (*f)(const string&);
        string sMsg;
        string sOut;
    };
    // The debug row yields nothing because L_DBG lies below the L_INFO threshold. A line feed is
    // added even when the message already ends in one, and percent signs come out literally, so
    // the message does not act as a format string.
    const Case cases[] = {
        {logDbg, "hidden", ""},
        {logInfo, "hello", "ctl:INFO:hello\n"},
        {logWarn, "careful", "ctl:WARN:careful\n"},
        {logErr, "", "ctl:ERROR:\n"},
        {logInfo, "ends in newline\n", "ctl:INFO:ends in newline\n\n"},
        {logInfo, "100% %s %d\nsecond", "ctl:INFO:100% %s %d\nsecond\n"},
        {logFileErr, "dir/a b.png", "ctl:ERROR:Fail to open file [dir/a b.png]\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stdoutOf(c.f, c.sMsg), c.sOut) << "message: " << c.sMsg;
}

TEST(Log, InstalledSinkGetsEveryLineOnceAndStdoutNothing)
{
    // Capture spans the whole life of cap, so output caused by installing or removing the sink
    // would also fail the last check.
    testing::internal::CaptureStdout();
    {
        votest::LogCapture cap;
        logDbg("d");
        logInfo("i");
        logWarn("w");
        logErr("e");
        logMsg(L_ERR, "direct");
        EXPECT_EQ(cap.lines(),
                  (std::vector<string>{"ctl:INFO:i\n", "ctl:WARN:w\n", "ctl:ERROR:e\n", "ctl:ERROR:direct\n"}));
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(Log, ReinstalledSinkReceivesLaterLines)
{
    votest::LogCapture outer;
    {
        votest::LogCapture inner;
        logInfo("to inner");
        EXPECT_EQ(inner.count("to inner"), 1u);
    }
    // Destroying inner has put outer back as the current sink.
    logInfo("to outer");
    EXPECT_EQ(outer.lines(), std::vector<string>{"ctl:INFO:to outer\n"});
    EXPECT_EQ(LogHandler::getCurHandler(), &outer);
}

TEST(Log, ThresholdCanBeChangedPerSink)
{
    votest::LogCapture cap;
    EXPECT_EQ(cap.getLogLevel(), L_INFO);

    cap.setLogLevel(L_DBG);
    logDbg("now visible");
    cap.setLogLevel(L_ERR);
    logInfo("i");
    logWarn("w");
    logErr("e");
    EXPECT_EQ(cap.lines(), (std::vector<string>{"ctl:DEBUG:now visible\n", "ctl:ERROR:e\n"}));
}

TEST(Log, SetCurHandlerLogsTheSinkAddressAtDebugLevel)
{
    votest::LogCapture keep; // restores the sink that was current before
    struct Rec : public LogHandler {
        std::vector<string> lines;
        void logMsgBase(const string& s) override { lines.push_back(s); }
    } rec;
    // The level must be lowered before installing, because setCurHandler sends its debug line to
    // the new sink.
    rec.setLogLevel(L_DBG);
    LogHandler::setCurHandler(&rec);
    std::ostringstream os;
    // std::hex prints no prefix, hence the literal 0x in the expected text.
    os << std::hex << reinterpret_cast<std::uintptr_t>(&rec);
    ASSERT_EQ(rec.lines.size(), 1u);
    EXPECT_EQ(rec.lines[0], "ctl:DEBUG:LogHandler set to [0x" + os.str() + "]\n");

    // At the default threshold the line is dropped.
    rec.setLogLevel(L_INFO);
    rec.lines.clear();
    LogHandler::setCurHandler(&rec);
    EXPECT_TRUE(rec.lines.empty());
    // rec is destroyed before keep, so it must stop being the current sink while both still exist.
    LogHandler::setCurHandler(&keep);
}

TEST(Log, NullSinkIsIgnored)
{
    votest::LogCapture cap;
    // A null argument leaves cap installed instead of turning logging off.
    LogHandler::setCurHandler(nullptr);
    EXPECT_EQ(LogHandler::getCurHandler(), &cap);
    logInfo("still delivered");
    EXPECT_EQ(cap.count("still delivered"), 1u);
}

TEST(Log, LevelNames)
{
    LogHelper h;
    EXPECT_EQ(h.getLvlName(L_DBG), "DEBUG");
    EXPECT_EQ(h.getLvlName(L_INFO), "INFO");
    EXPECT_EQ(h.getLvlName(L_WARN), "WARN");
    EXPECT_EQ(h.getLvlName(L_ERR), "ERROR");
}
