// The host bridge's C++ side: string taking and releasing, replies, the
// application start, the exports without an application, and the Android
// log sink. JNI paths a real JVM cannot be made to take (characters that
// cannot be had) run on a fake JNIEnv; the Java host test drives the rest
// through a real JVM.
#include "FakeJniEnv.h"
#include "LogCapture.h"
#include "StdTap.h"
#include "VoApp/android/VoJniStr.h"

#include <VoEngJNI.h>
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <regex>
#include <sstream>
#include <stdexcept>

using namespace Vo3d;
using votest::FakeJniEnv;
using votest::LogCapture;
using votest::StdTap;

namespace {

// Expected both as the reply to Java and, between "ctl:ERROR:" and a newline, as the logged line.
const std::string K_sNoApp = "VoEngJNI.sendAppCmd() failed: VoApp instance not instantiated";
// This line and the next are compared whole, so the level prefix and the closing newline count as
// well as the message.
const std::string K_sNullLine = "ctl:ERROR:VoEngJNI::jstr2str() null string, taken as empty\n";
const std::string K_sFailLine = "ctl:ERROR:VoEngJNI::jstr2str() failed to get the string characters, taken as empty\n";
const std::string K_sEmoji = "\xF0\x9F\x98\x80";    // U+1F600 in UTF-8
// U+1F600 minus 0x10000 is 0xF600; its upper ten bits give the surrogate D83D and its lower ten
// DE00, and each is then encoded as three bytes: ED A0 BD and ED B8 80.
const std::string K_sEmojiJvm = "\xED\xA0\xBD\xED\xB8\x80"; // the same as the JVM hands it out

// StdTap adds six random characters, so two taps open at once in one test get separate files.
std::string tapPrefix() { return "/tmp/voeng-jni-bridge-test-"; }

// An application that records the command and answers with a set reply.
class ReplyApp : public VoApp {
public:
    std::string onCmd(const std::string& sCmd) override
    {
        m_sCmd = sCmd;
        m_cmdCount++;
        // The command is stored and counted before the throw, so a failing call still leaves its
        // trace.
        if (m_throw)
            throw std::runtime_error("ReplyApp");
        return m_sReply;
    }
    void onInit() override
    {
        VoApp::onInit();
        m_initCount++;
    }
    std::string m_sReply = "OK";
    std::string m_sCmd;
    int m_cmdCount = 0;
    int m_initCount = 0;
    bool m_throw = false;
};

// Android log records in captured standard error: priority and message.
struct Record {
    std::string prio, msg;
};

std::vector<Record> records(const std::string& sErr)
{
    // The header is the tag, the priority letter, date, time and two numbers; the message is the
    // second group. A line without this header gives no record, so other output on the descriptor
    // is skipped, and so are the later lines of a message that contains newlines.
    static const std::regex re(R"(^VoAppJNI (\S) \d\d-\d\d \d\d:\d\d:\d\d +\d+ +\d+ (.*)$)");
    std::vector<Record> out;
    std::istringstream is(sErr);
    std::string line;
    std::smatch m;
    while (std::getline(is, line))
        if (std::regex_match(line, m, re))
            out.push_back(Record{m[1], m[2]});
    return out;
}

std::string hexAddr(const void* p)
{
    char buf[32];
    // Gives the digits without "0x", in lower case; the expected log line adds the prefix itself.
    std::snprintf(buf, sizeof buf, "%" PRIxPTR, (uintptr_t)p);
    return buf;
}

class JniBridge : public ::testing::Test {
protected:
    // The application pointer is global and the tests set it to objects on their own stack, so it
    // is reset on both sides: no test starts with an application left by another, and the tests
    // without one need no setup.
    void SetUp() override { VoApp::setInstance(nullptr); }
    void TearDown() override { VoApp::setInstance(nullptr); }
};

} // namespace

TEST_F(JniBridge, Jstr2StrNullIsEmptyAndLogged)
{
    FakeJniEnv jni;
    LogCapture log;
    EXPECT_EQ(VoEngJNI::jstr2str(jni.env(), nullptr), "");
    EXPECT_EQ(log.lines(), std::vector<std::string>{K_sNullLine});
    // A null reference is caught before the characters are asked for.
    EXPECT_EQ(jni.gets, 0);
}

TEST_F(JniBridge, Jstr2StrUnavailableCharsClearTheException)
{
    FakeJniEnv jni;
    LogCapture log;
    // The fake fails to hand out the characters and leaves a Java exception pending; jstr2str()
    // has to clear it, as the code that follows may make further JNI calls.
    EXPECT_EQ(VoEngJNI::jstr2str(jni.env(), jni.failingStr()), "");
    EXPECT_FALSE(jni.pending);
    EXPECT_EQ(jni.clears, 1);
    // The two counters are summed so that a release of any kind, matching or not, fails the test.
    EXPECT_EQ(jni.releases + jni.badReleases, 0) << "nothing to release";
    EXPECT_EQ(log.lines(), std::vector<std::string>{K_sFailLine});
}

TEST_F(JniBridge, Jstr2StrCopiesConvertsAndReleasesOnce)
{
    FakeJniEnv jni;
    LogCapture log;
    // The surrogate pair is joined into one four-byte character, while C0 80 stays as it is:
    // turning it into a real NUL byte would cut the text short for C string users.
    EXPECT_EQ(VoEngJNI::jstr2str(jni.env(), jni.str("50% \xC3\xA9 " + K_sEmojiJvm + " \xC0\x80")),
              "50% \xC3\xA9 " + K_sEmoji + " \xC0\x80");
    EXPECT_EQ(jni.gets, 1);
    EXPECT_EQ(jni.releases, 1);
    EXPECT_EQ(jni.badReleases, 0);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(JniBridge, SendAppCmdWithoutApp)
{
    FakeJniEnv jni;
    LogCapture log;
    Java_com_quorvel_VoEng_VoEngJNI_sendAppCmd(jni.env(), nullptr, jni.str("status"));
    ASSERT_EQ(jni.newStrings.size(), 1u);
    EXPECT_EQ(jni.newStrings[0], K_sNoApp);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"ctl:ERROR:" + K_sNoApp + "\n"});
    // Compared with gets rather than a fixed number: whether the command is read at all without an
    // application is left open, but what was taken must be given back.
    EXPECT_EQ(jni.releases, jni.gets);
}

TEST_F(JniBridge, SendAppCmdRepliesAreValidForTheJvm)
{
    struct Case {
        const char* name;
        std::string reply, sent;
    };
    // The NUL case needs the explicit length 3, or the string would end after "a". Literals such
    // as "\x80" "b" are split because a hex escape would otherwise take the following b as another
    // digit.
    const Case cases[] = {
        {"plain", "OK 100%", "OK 100%"},
        {"UTF-8 with a four-byte character", "\xC3\xA9" + K_sEmoji, "\xC3\xA9" + K_sEmojiJvm},
        {"NUL byte", std::string("a\0b", 3), "a\xC0\x80" "b"},
        {"not UTF-8", "\xFF" "ok\xC3", "\xEF\xBF\xBD" "ok\xEF\xBF\xBD"},
        {"empty", "", ""},
    };
    ReplyApp app;
    VoApp::setInstance(&app);
    for (const auto& c : cases) {
        // A fresh environment for each case starts newStrings and the counters at zero, so the
        // checks below see one call only.
        FakeJniEnv jni;
        app.m_sReply = c.reply;
        Java_com_quorvel_VoEng_VoEngJNI_sendAppCmd(jni.env(), nullptr, jni.str("cmd " + K_sEmojiJvm));
        EXPECT_EQ(app.m_sCmd, "cmd " + K_sEmoji) << c.name;
        ASSERT_EQ(jni.newStrings.size(), 1u) << c.name;
        EXPECT_EQ(jni.newStrings[0], c.sent) << c.name;
        EXPECT_EQ(jni.releases, 1) << c.name;
    }
}

TEST_F(JniBridge, SendAppCmdWithUnavailableOrNullCommand)
{
    ReplyApp app;
    VoApp::setInstance(&app);
    // One log spans both blocks, so the final check also fixes the order: first the failed string,
    // then the null one.
    LogCapture log;
    {
        FakeJniEnv jni;
        // A value other than empty is set first; finding "" afterwards proves that onCmd() ran
        // with an empty command and was not just skipped.
        app.m_sCmd = "x";
        Java_com_quorvel_VoEng_VoEngJNI_sendAppCmd(jni.env(), nullptr, jni.failingStr());
        EXPECT_EQ(app.m_sCmd, "");
        // JNI permits only a few calls while an exception is pending, and making a new string is
        // not one of them.
        EXPECT_EQ(jni.callsWhilePending, 0) << "the exception is cleared before the reply is made";
        EXPECT_EQ(jni.newStrings, std::vector<std::string>{"OK"});
    }
    {
        FakeJniEnv jni;
        app.m_sCmd = "x";
        Java_com_quorvel_VoEng_VoEngJNI_sendAppCmd(jni.env(), nullptr, nullptr);
        EXPECT_EQ(app.m_sCmd, "");
        EXPECT_EQ(jni.newStrings, std::vector<std::string>{"OK"});
    }
    EXPECT_EQ(log.lines(), (std::vector<std::string>{K_sFailLine, K_sNullLine}));
}

TEST_F(JniBridge, SendAppCmdExceptionInOnCmdGivesEmptyReply)
{
    ReplyApp app;
    app.m_throw = true;
    VoApp::setInstance(&app);
    FakeJniEnv jni;
    StdTap err(2, tapPrefix());
    // A C++ exception must not leave a native method, so the export catches it; Java then gets an
    // empty string, not null, and the command string is still released.
    Java_com_quorvel_VoEng_VoEngJNI_sendAppCmd(jni.env(), nullptr, jni.str("boom"));
    const auto recs = records(err.take());
    EXPECT_EQ(jni.newStrings, std::vector<std::string>{""});
    EXPECT_EQ(jni.releases, 1);
    ASSERT_EQ(recs.size(), 2u);
    // The command is printed before it reaches onCmd(), so the record is there even though the
    // call fails.
    EXPECT_EQ(recs[0].msg, "JNI debugPrint[boom]");
    EXPECT_EQ(recs[1].msg, "Error: JNI VoEngJNI_sendAppCmd(): exception caught");
}

TEST_F(JniBridge, InitVoAppAppendsSlashesAndRunsOnInit)
{
    struct Case {
        std::string res, doc, wantRes, wantDoc;
    };
    // The slash is added without looking at the end of the path: "/a/" becomes "/a//" and an empty
    // path becomes "/".
    const Case cases[] = {
        {"/a", "/b", "/a/", "/b/"},
        {"/a/", "", "/a//", "/"},
        {"/data/r\xC3\xA9s 100%", "/d", "/data/r\xC3\xA9s 100%/", "/d/"},
    };
    ReplyApp app;
    VoApp::setInstance(&app);
    for (const auto& c : cases) {
        // Created inside the loop, so each case is held to exactly its own three lines.
        LogCapture log;
        VoEngJNI::initVoApp(c.res, c.doc);
        EXPECT_EQ(app.m_cfg.m_sPathRes, c.wantRes);
        EXPECT_EQ(app.m_cfg.m_sPathDoc, c.wantDoc);
        EXPECT_EQ(log.lines(), (std::vector<std::string>{
                                   "ctl:INFO:------------------------------------------\n",
                                   "ctl:INFO:VoEngJNI::initVoApp:[0x" + hexAddr(&app) + "]\n",
                                   "ctl:INFO:VoApp::onInit()\n",
                               }));
    }
    // One run per case: initialising the same application again is not suppressed.
    EXPECT_EQ(app.m_initCount, 3);
}

TEST_F(JniBridge, InitVoAppWithDirConvertsAndReleasesBothStrings)
{
    ReplyApp app;
    VoApp::setInstance(&app);
    FakeJniEnv jni;
    LogCapture log;
    // The null folder becomes "" in jstr2str() and then "/" when the slash is added. It is never
    // read, hence one get and one release for two arguments.
    Java_com_quorvel_VoEng_VoEngJNI_initVoAppWithDir(jni.env(), nullptr, jni.str("/r" + K_sEmojiJvm), nullptr);
    EXPECT_EQ(app.m_cfg.m_sPathRes, "/r" + K_sEmoji + "/");
    EXPECT_EQ(app.m_cfg.m_sPathDoc, "/");
    EXPECT_EQ(jni.gets, 1);
    EXPECT_EQ(jni.releases, 1);
    EXPECT_EQ(app.m_initCount, 1);
    EXPECT_TRUE(log.has("VoEngJNI::jstr2str() null string"));
}

TEST_F(JniBridge, ExportsWithoutApp)
{
    FakeJniEnv jni;
    LogCapture log;
    StdTap err(2, tapPrefix());
    Java_com_quorvel_VoEng_VoEngJNI_initVoAppWithDir(jni.env(), nullptr, jni.str("/a"), jni.str("/b"));
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"ctl:ERROR:VoEngJNI::initVoApp() failed: VoApp instance not instantiated\n"});
    // The failure goes to the ctl log alone and makes no Android record. This take() also moves
    // the tap on, so the next one returns only what initWindow writes.
    EXPECT_TRUE(records(err.take()).empty());
    // Both strings are given back although there is no application to use them.
    EXPECT_EQ(jni.releases, 2);

    // Emptied here so that the check at the end covers every call from initWindow on.
    log.clear();
    Java_com_quorvel_VoEng_VoEngJNI_initWindow(jni.env(), nullptr);
    const auto recs = records(err.take());
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].prio, "I");
    EXPECT_EQ(recs[0].msg, "Error: JNI VoEngJNI_onInit(): VoApp instance empty");

    Java_com_quorvel_VoEng_VoEngJNI_setScreenSize(jni.env(), nullptr, 640, 480);
    Java_com_quorvel_VoEng_VoEngJNI_drawUpdate(jni.env(), nullptr, 0.016f);
    Java_com_quorvel_VoEng_VoEngJNI_releaseWindow(jni.env(), nullptr);
    EXPECT_TRUE(err.take().empty());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(VoWinMng::getInstance()->getScreenSize(), TSize(0, 0)) << "size not passed on without an application";
}

// Sizes reach the window manager as floats; a negative one from the host is
// taken as 0 rather than passed on to the viewport and the projection.
TEST_F(JniBridge, SetScreenSizeWithApp)
{
    ReplyApp app;
    VoApp::setInstance(&app);
    FakeJniEnv jni;
    // The window manager is a singleton that outlives the test. The last case leaves it at 0x0,
    // the size ExportsWithoutApp expects, so the two tests may run in either order. Width and
    // height are limited separately: -5x48 gives 0x48.
    const struct {
        jint w, h;
        TSize want;
    } cases[] = {{640, 480, TSize(640, 480)}, {-5, 48, TSize(0, 48)}, {48, -1, TSize(48, 0)}, {0, 0, TSize(0, 0)}};
    for (const auto& c : cases) {
        Java_com_quorvel_VoEng_VoEngJNI_setScreenSize(jni.env(), nullptr, c.w, c.h);
        EXPECT_EQ(VoWinMng::getInstance()->getScreenSize(), c.want) << c.w << "x" << c.h;
    }
}

TEST_F(JniBridge, DebugPrintPassesTextAsArgument)
{
    FakeJniEnv jni;
    StdTap err(2, tapPrefix());
    // Used as a format string, this text would make printf read arguments that do not exist and,
    // for %n, write through one; it has to come out unchanged.
    Java_com_quorvel_VoEng_VoEngJNI_debugPrint(jni.env(), nullptr, jni.str("100% %s %n %x " + K_sEmojiJvm));
    Java_com_quorvel_VoEng_VoEngJNI_debugPrint(jni.env(), nullptr, nullptr);
    const std::string sErr = err.take();
    EXPECT_NE(sErr.find(" JNI debugPrint[100% %s %n %x " + K_sEmoji + "]\n"), std::string::npos) << sErr;
    const auto recs = records(sErr);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[1].msg, "JNI debugPrint[]");
    // Two calls but one release, since the null string has nothing to give back.
    EXPECT_EQ(jni.releases, 1);
}

// setVoAppInstance installs the Android sink (even for a null application):
// info, warning and error lines become info records under "VoAppJNI",
// debug lines are dropped, nothing goes to standard output.
TEST_F(JniBridge, AndroidLogSink)
{
    // setVoAppInstance() replaces the process-wide log handler; without putting the old one back,
    // later tests would log to the Android sink.
    ctl::LogHandler* pPrev = ctl::LogHandler::getCurHandler();
    std::string sOut, sErr;
    {
        // The taps live in their own block, so both descriptors are restored before the checks
        // below can print anything.
        StdTap out(1, tapPrefix());
        StdTap err(2, tapPrefix());
        VoEngJNI::setVoAppInstance(nullptr);
        ctl::logDbg("debug line");
        ctl::logInfo("100% %s %n \xC3\xA9");
        ctl::logWarn("w");
        ctl::logErr("e");
        ctl::logInfo("two\nlines");
        sOut = out.take();
        sErr = err.take();
    }
    EXPECT_NE(ctl::LogHandler::getCurHandler(), pPrev);
    // Restored before the first ASSERT, which would leave the function on failure.
    ctl::LogHandler::setCurHandler(pPrev);
    EXPECT_EQ(VoApp::getInstance(), nullptr);

    EXPECT_EQ(sOut, "");
    EXPECT_EQ(sErr.find("debug line"), std::string::npos);
    // The notice about changing the handler must not show up on either stream; standard output is
    // already required to be empty.
    EXPECT_EQ(sErr.find("LogHandler set to"), std::string::npos);
    const auto recs = records(sErr);
    // Five messages were logged and the debug one dropped. The last has a newline inside, and
    // records() sees only its first line, "ctl:INFO:two"; the final check looks for the rest in
    // the raw text.
    ASSERT_EQ(recs.size(), 4u) << sErr;
    const char* want[] = {"ctl:INFO:100% %s %n \xC3\xA9", "ctl:WARN:w", "ctl:ERROR:e", "ctl:INFO:two"};
    for (size_t i = 0; i < recs.size(); i++) {
        EXPECT_EQ(recs[i].prio, "I") << i;
        EXPECT_EQ(recs[i].msg, want[i]) << i;
    }
    EXPECT_NE(sErr.find(" ctl:INFO:two\nlines\n"), std::string::npos) << "a line is one record, kept whole";
}
