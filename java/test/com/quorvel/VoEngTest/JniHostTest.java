package com.quorvel.VoEngTest;

import com.quorvel.VoEng.VoEngJNI;

import java.io.ByteArrayOutputStream;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * Drives libVoEng.so through com.quorvel.VoEng.VoEngJNI the way an Android
 * activity does, and checks the replies, the Android log records (which
 * Debian's liblog writes to standard error), the application's state and the
 * drawn pixels. GL work runs on one rendering thread that owns the headless
 * context; folder, command and debug calls come from the main thread.
 *
 * Arguments: test library path, resource folder (no trailing slash),
 * document folder (no trailing slash), prefix for the capture files.
 * Exit status 0 when every check passed.
 */
public final class JniHostTest {
    private static final String NO_APP_REPLY = "VoEngJNI.sendAppCmd() failed: VoApp instance not instantiated";
    private static final String HYPHENS = "------------------------------------------";
    private static final Pattern RECORD =
        Pattern.compile("^VoAppJNI (\\S) \\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d +\\d+ +\\d+ (.*)$", Pattern.MULTILINE);
    private static final Pattern TAGGED_LINE = Pattern.compile("^VoAppJNI .*$", Pattern.MULTILINE);
    private static final byte[] BK_RGBA = {51, 102, (byte) 153, (byte) 255};

    private final VoEngJNI eng = new VoEngJNI();
    private final String resDir;
    private final String docDir;
    private final ExecutorService glThread = Executors.newSingleThreadExecutor(r -> new Thread(r, "GLThread"));
    private String currentCase = "";
    private int failures = 0;
    private int checks = 0;

    private JniHostTest(String resDir, String docDir) {
        this.resDir = resDir;
        this.docDir = docDir;
    }

    public static void main(String[] args) throws Exception {
        if (args.length != 4) {
            System.err.println("usage: JniHostTest <test library> <res dir> <doc dir> <capture prefix>");
            System.exit(2);
        }
        System.load(args[0]);
        if (!TestNative.tapStart(args[3])) {
            System.err.println("JniHostTest: cannot capture standard output and error");
            System.exit(2);
        }
        JniHostTest t = new JniHostTest(args[1], args[2]);
        try {
            t.run();
        } finally {
            t.glThread.shutdown();
            TestNative.tapStop();
        }
        if (t.failures == 0) {
            System.out.println("JniHostTest: all checks passed (" + t.checks + ")");
            System.exit(0);
        }
        System.out.println("JniHostTest: " + t.failures + " check(s) failed");
        System.exit(1);
    }

    // ---------------------------------------------------------------- cases

    private void run() throws Exception {
        noAppRegistered();
        sinkWithoutApp();
        registration();
        folders();
        commands();
        debugPrints();
        renderingThread();
    }

    /** Before start-up code has run: the default sink (standard output) logs. */
    private void noAppRegistered() {
        begin("no application: sendAppCmd");
        Output o = capture(() -> check(NO_APP_REPLY.equals(eng.sendAppCmd("status")), "failure text as reply"));
        check(o.hasRecord("JNI debugPrint[status]"), "command written to the Android log");
        check(o.outText().contains("ctl:ERROR:" + NO_APP_REPLY + "\n"), "failure logged at error level");

        begin("no application: initWindow");
        o = capture(eng::initWindow);
        check(o.records().equals(List.of("Error: JNI VoEngJNI_onInit(): VoApp instance empty")), "one direct record");
        check(o.outText().isEmpty(), "nothing through the library logger");

        begin("no application: initVoAppWithDir");
        o = capture(() -> eng.initVoAppWithDir("/a", "/b"));
        check(o.outText().contains("ctl:ERROR:VoEngJNI::initVoApp() failed: VoApp instance not instantiated"),
              "error logged");
        check(!o.outText().contains(HYPHENS), "no start banner");
        check(TestNative.appInitCount() == 0, "no onInit");

        begin("no application: setScreenSize, drawUpdate, releaseWindow");
        o = capture(() -> {
            eng.setScreenSize(10, 10);
            eng.drawUpdate(0.1f);
            eng.releaseWindow();
        });
        check(o.err.length == 0 && o.out.length == 0, "nothing logged");
    }

    /** setVoAppInstance(null) installs the Android sink and registers nothing. */
    private void sinkWithoutApp() {
        begin("sink installed without application");
        Output o = capture(TestNative::registerNull);
        check(o.out.length == 0, "nothing on standard output");
        check(!o.errText().contains("LogHandler set to"), "debug line dropped");

        o = capture(() -> check(NO_APP_REPLY.equals(eng.sendAppCmd("status")), "failure text as reply"));
        List<String> r = o.records();
        int iCmd = r.indexOf("JNI debugPrint[status]");
        int iErr = r.indexOf("ctl:ERROR:" + NO_APP_REPLY);
        check(iCmd >= 0 && iErr > iCmd, "command record, then the error line through the Android sink: " + r);
        check(!o.outText().contains("ctl:"), "library lines no longer on standard output");
    }

    private void registration() {
        begin("registration");
        Output o = capture(TestNative::registerApp);
        check(!o.errText().contains("In most case"), "first registration: no warning");
        o = capture(TestNative::registerApp);
        check(o.hasRecord("ctl:WARN:VoApp::VoApp() : In most case there should be only one VoApp instanciation"),
              "second registration: the duplicate warning, at info priority");
    }

    private void folders() {
        begin("initVoAppWithDir: banner, pointer, onInit in order");
        Output o = capture(() -> eng.initVoAppWithDir("/a", "/b"));
        List<String> r = o.records();
        int iBanner = r.indexOf("ctl:INFO:" + HYPHENS);
        int iPtr = r.indexOf("ctl:INFO:VoEngJNI::initVoApp:[0x" + Long.toHexString(TestNative.appAddress()) + "]");
        int iInit = r.indexOf("ctl:INFO:VoApp::onInit()");
        check(iBanner >= 0 && iPtr == iBanner + 1 && iInit > iPtr, "record order: " + r);
        check(TestNative.appInitCount() == 1, "onInit ran once");
        checkBytes(TestNative.appPathRes(), utf8("/a/"), "resource folder gets a slash");
        checkBytes(TestNative.appPathDoc(), utf8("/b/"), "document folder gets a slash");
        check(!o.outText().contains("ctl:"), "nothing through standard output");

        begin("initVoAppWithDir: slash appended unconditionally, null folders");
        capture(() -> eng.initVoAppWithDir("/a/", null));
        checkBytes(TestNative.appPathRes(), utf8("/a//"), "\"/a/\" gives \"/a//\"");
        checkBytes(TestNative.appPathDoc(), utf8("/"), "null gives \"/\"");
        o = capture(() -> eng.initVoAppWithDir(null, null));
        checkBytes(TestNative.appPathRes(), utf8("/"), "null gives \"/\"");
        check(count(o.records(), "ctl:ERROR:VoEngJNI::jstr2str() null string, taken as empty") == 2,
              "each null string logged");
        check(TestNative.appInitCount() == 3, "onInit ran for each call");

        begin("initVoAppWithDir: non-ASCII folders");
        String doc = docDir + "/d\u00f6\u4e2d\ud83d\ude00 100%";
        capture(() -> eng.initVoAppWithDir(resDir, doc));
        checkBytes(TestNative.appPathDoc(), utf8(doc + "/"), "UTF-8 bytes, four-byte sequence for U+1F600");
        checkBytes(TestNative.appPathRes(), utf8(resDir + "/"), "resource folder");
    }

    private void commands() {
        begin("sendAppCmd: replies and log records");
        String[][] table = {
            {"hello", "echo:hello"},
            {"", "echo:"},
            {"100% %s %n %d %%", "echo:100% %s %n %d %%"},
            {"\u00e9\u4e2d\ud83d\ude00", "echo:\u00e9\u4e2d\ud83d\ude00"},
            {"nul\u0000lone\ud83d", "echo:nul\u0000lone\ud83d"},
            {"bytes:utf8", "\u00e9\u4e2d\ud83d\ude00"},
            {"bytes:invalid", "\ufffdok\ufffd\ud800"},
            {"bytes:nul", "a\u0000b"},
        };
        for (String[] c : table) {
            String cmd = c[0];
            String[] reply = new String[1];
            Output o = capture(() -> reply[0] = eng.sendAppCmd(cmd));
            check(c[1].equals(reply[0]), "reply to \"" + cmd + "\" is \"" + c[1] + "\", got \"" + reply[0] + "\"");
            byte[] engBytes = engineBytes(cmd);
            checkBytes(TestNative.lastCmd(), engBytes, "onCmd received the command's UTF-8 bytes");
            check(indexOf(o.err, concat(utf8("JNI debugPrint["), engBytes, utf8("]\n"))) >= 0,
                  "command record for \"" + cmd + "\"");
        }

        begin("sendAppCmd: null command");
        String[] reply = new String[1];
        Output o = capture(() -> reply[0] = eng.sendAppCmd(null));
        check("echo:".equals(reply[0]), "taken as the empty command");
        check(o.hasRecord("ctl:ERROR:VoEngJNI::jstr2str() null string, taken as empty"), "null logged");
        check(o.hasRecord("JNI debugPrint[]"), "empty command record");

        begin("sendAppCmd: exception in onCmd");
        o = capture(() -> reply[0] = eng.sendAppCmd("throw"));
        check("".equals(reply[0]), "empty reply");
        check(o.hasRecord("Error: JNI VoEngJNI_sendAppCmd(): exception caught"), "logged");
    }

    private void debugPrints() {
        begin("debugPrint");
        String[] texts = {"100% %s %n %x %%", "\u00e9\u4e2d\ud83d\ude00", "line1\nline2", ""};
        for (String t : texts) {
            Output o = capture(() -> eng.debugPrint(t));
            byte[] want = concat(utf8("JNI debugPrint["), engineBytes(t), utf8("]\n"));
            check(indexOf(o.err, want) >= 0, "record for \"" + t + "\" unchanged");
            check(o.records().size() == 1, "exactly one record");
        }
        Output o = capture(() -> eng.debugPrint(null));
        check(o.hasRecord("JNI debugPrint[]"), "null prints the empty text");
        check(o.hasRecord("ctl:ERROR:VoEngJNI::jstr2str() null string, taken as empty"), "null logged");
    }

    /** The host's surface cycle, on one rendering thread with its own GLES context. */
    private void renderingThread() throws Exception {
        begin("surface 1: create, size, first frame");
        onGl(() -> check(TestNative.createContext(64, 48), "headless context"));
        Output o = capture(() -> onGl(eng::initWindow));
        check(o.records().isEmpty(), "initWindow logs nothing");
        o = capture(() -> onGl(() -> eng.setScreenSize(64, 48)));
        check(o.hasRecord("ctl:INFO:VoWindow::onWindowSize() [64x48]"), "size reached the window");
        check(Arrays.equals(TestNative.windowSize(), new float[] {64, 48}), "window size stored");

        o = capture(() -> onGl(() -> eng.drawUpdate(0.016f)));
        check(TestNative.windowInitCount() == 1, "first frame ran the window's onInit");
        check(TestNative.engineEnabled(), "engine started from the resource folder");
        List<String> r = o.records();
        int iInit = r.indexOf("ctl:INFO:VoWindow::onInit()");
        int iAdd = r.indexOf("ctl:INFO:VoWindow::addScene() [0]");
        int iScn = r.indexOf("ctl:INFO:VoScene::onWindowSize() [64x48]");
        check(iInit >= 0 && iAdd > iInit && iScn > iAdd, "window init, scene added with the window size: " + r);
        check(TestNative.sceneUpdateCount() == 0, "first frame updates no scene");
        checkGlClean();

        begin("surface 1: frames");
        onGl(() -> eng.drawUpdate(0.02f));
        check(TestNative.sceneUpdateCount() == 1, "second frame updated the scene");
        check(TestNative.lastDeltaT() == 0.02f, "frame time reached the scene");
        byte[] px = onGlGet(() -> TestNative.readPixels(0, 0, 64, 48));
        check(allPixels(px, BK_RGBA), "scene's first draw only initialises: frame is the background");
        for (int i = 0; i < 3; i++)
            onGl(() -> eng.drawUpdate(0.03f));
        check(TestNative.sceneUpdateCount() == 4, "every frame updated the scene");
        checkCubeFrame(64, 48);
        checkGlClean();

        begin("surface 1: size 0x0, then back");
        o = capture(() -> onGl(() -> eng.setScreenSize(0, 0)));
        check(o.hasRecord("ctl:INFO:VoScene::onWindowSize() [0x0]"), "size reached the scene");
        onGl(() -> eng.drawUpdate(0.02f));
        check(allPixels(onGlGet(() -> TestNative.readPixels(0, 0, 64, 48)), BK_RGBA),
              "empty viewport: only the background");
        checkGlClean();
        onGl(() -> eng.setScreenSize(64, 48));
        onGl(() -> eng.drawUpdate(0.02f));
        checkCubeFrame(64, 48);

        begin("sendAppCmd while the surface lives");
        check("echo:x".equals(eng.sendAppCmd("x")), "reply");

        begin("surface 1: release");
        o = capture(() -> onGl(eng::releaseWindow));
        r = o.records();
        int iRel = r.indexOf("ctl:INFO:VoWindow::onRelease()");
        int iRm = r.indexOf("ctl:INFO:VoWindow::removeAllScene() -- 1 scenes");
        check(iRel >= 0 && iRm > iRel, "window released its scene: " + r);
        check(!TestNative.engineEnabled(), "engine released");
        check(onGlGet(TestNative::liveGlNames) == 0, "every GL object deleted");
        checkGlClean();
        onGl(TestNative::destroyContext);

        begin("surface 2: new context, portrait size, frames");
        onGl(() -> check(TestNative.createContext(48, 64), "second headless context"));
        onGl(eng::initWindow);
        onGl(() -> eng.setScreenSize(48, 64));
        onGl(() -> eng.drawUpdate(0.016f));
        check(TestNative.windowInitCount() == 2, "window initialised again");
        check(TestNative.engineEnabled(), "engine started again");
        for (int i = 0; i < 3; i++)
            onGl(() -> eng.drawUpdate(0.016f));
        checkCubeFrame(48, 64);
        checkGlClean();

        begin("surface 2: release");
        onGl(eng::releaseWindow);
        check(onGlGet(TestNative::liveGlNames) == 0, "every GL object deleted");
        checkGlClean();
        onGl(TestNative::destroyContext);

        begin("whole run");
        check(!capture(() -> {}).outText().contains("ctl:"), "no library line on standard output");
    }

    // ------------------------------------------------------------- GL checks

    private void checkCubeFrame(int w, int h) throws Exception {
        byte[] px = onGlGet(() -> TestNative.readPixels(0, 0, w, h));
        check(px != null && px.length == w * h * 4, "read back " + w + "x" + h);
        if (px == null || px.length != w * h * 4)
            return;
        int[][] corners = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}};
        for (int[] c : corners)
            check(pixelIs(px, w, c[0], c[1], BK_RGBA), "corner " + c[0] + "," + c[1] + " is the background, got "
                                                           + pixelText(px, w, c[0], c[1]));
        int r = px[(h / 2 * w + w / 2) * 4] & 0xff, g = px[(h / 2 * w + w / 2) * 4 + 1] & 0xff,
            b = px[(h / 2 * w + w / 2) * 4 + 2] & 0xff;
        check(r > 60 && r > g + 40 && r > b + 40, "centre shows the red cube, got " + pixelText(px, w, w / 2, h / 2));
    }

    private void checkGlClean() throws Exception {
        int err = onGlGet(TestNative::glError);
        check(err == 0, "GL error flag clear, got 0x" + Integer.toHexString(err));
        String dbg = onGlGet(TestNative::takeGlDebugErrors);
        check(dbg.isEmpty(), "no GL error reported by the driver: " + dbg);
    }

    private static boolean pixelIs(byte[] px, int w, int x, int y, byte[] rgba) {
        int i = (y * w + x) * 4;
        for (int k = 0; k < 4; k++)
            if (Math.abs((px[i + k] & 0xff) - (rgba[k] & 0xff)) > 1)
                return false;
        return true;
    }

    private static boolean allPixels(byte[] px, byte[] rgba) {
        if (px == null)
            return false;
        for (int i = 0; i < px.length; i += 4)
            for (int k = 0; k < 4; k++)
                if (Math.abs((px[i + k] & 0xff) - (rgba[k] & 0xff)) > 1)
                    return false;
        return true;
    }

    private static String pixelText(byte[] px, int w, int x, int y) {
        int i = (y * w + x) * 4;
        return (px[i] & 0xff) + "," + (px[i + 1] & 0xff) + "," + (px[i + 2] & 0xff) + "," + (px[i + 3] & 0xff);
    }

    // ------------------------------------------------------ threads, capture

    private interface GlTask {
        void run() throws Exception;
    }

    private interface GlGet<T> {
        T get() throws Exception;
    }

    private void onGl(GlTask task) throws Exception {
        glThread.submit(() -> {
            task.run();
            return null;
        }).get();
    }

    private <T> T onGlGet(GlGet<T> f) throws Exception {
        return glThread.submit(f::get).get();
    }

    private interface Action {
        void run() throws Exception;
    }

    /** Standard output and error written while one action ran. */
    private static final class Output {
        final byte[] out;
        final byte[] err;

        Output(byte[] out, byte[] err) {
            this.out = out;
            this.err = err;
        }

        String outText() { return new String(out, StandardCharsets.UTF_8); }
        String errText() { return new String(err, StandardCharsets.UTF_8); }

        /** The first line of each Android log record's message, in order. */
        List<String> records() {
            List<String> r = new ArrayList<>();
            Matcher m = RECORD.matcher(errText());
            while (m.find())
                r.add(m.group(2));
            return r;
        }

        boolean hasRecord(String msg) { return records().contains(msg); }
    }

    private Output capture(Action a) {
        TestNative.tapTakeOut();
        TestNative.tapTakeErr();
        try {
            a.run();
        } catch (Exception e) {
            check(false, "unexpected exception " + e);
        }
        Output o = new Output(TestNative.tapTakeOut(), TestNative.tapTakeErr());
        checkRecordsAreInfo(o);
        return o;
    }

    /** Every record under the tag must be priority info, whatever the line's level. */
    private void checkRecordsAreInfo(Output o) {
        Matcher tagged = TAGGED_LINE.matcher(o.errText());
        while (tagged.find()) {
            Matcher m = RECORD.matcher(tagged.group());
            if (!m.find() || !m.group(1).equals("I"))
                check(false, "record not at info priority: " + tagged.group());
        }
    }

    // ----------------------------------------------------------- assertions

    private void begin(String name) {
        currentCase = name;
        System.out.println("[ CASE ] " + name);
    }

    private void check(boolean ok, String what) {
        checks++;
        if (!ok) {
            failures++;
            System.out.println("[ FAIL ] " + currentCase + ": " + what);
        }
    }

    private void checkBytes(byte[] got, byte[] want, String what) {
        check(Arrays.equals(got, want), what + ": want " + hex(want) + ", got " + hex(got));
    }

    private static int count(List<String> list, String s) {
        int n = 0;
        for (String x : list)
            if (x.equals(s))
                n++;
        return n;
    }

    // ----------------------------------------------------------------- bytes

    private static byte[] utf8(String s) { return s.getBytes(StandardCharsets.UTF_8); }

    /**
     * What the engine receives for a host string: UTF-8, except U+0000 as
     * C0 80 and an unpaired surrogate as its three-byte form.
     */
    private static byte[] engineBytes(String s) {
        ByteArrayOutputStream b = new ByteArrayOutputStream();
        for (int i = 0; i < s.length(); i++) {
            char c = s.charAt(i);
            boolean paired = Character.isHighSurrogate(c) && i + 1 < s.length()
                             && Character.isLowSurrogate(s.charAt(i + 1));
            if (c == 0) {
                b.write(0xC0);
                b.write(0x80);
            } else if (paired) {
                b.writeBytes(utf8(s.substring(i, i + 2)));
                i++;
            } else if (Character.isSurrogate(c)) {
                b.write(0xE0 | (c >> 12));
                b.write(0x80 | ((c >> 6) & 0x3F));
                b.write(0x80 | (c & 0x3F));
            } else {
                b.writeBytes(utf8(String.valueOf(c)));
            }
        }
        return b.toByteArray();
    }

    private static byte[] concat(byte[]... parts) {
        ByteArrayOutputStream b = new ByteArrayOutputStream();
        for (byte[] p : parts)
            b.writeBytes(p);
        return b.toByteArray();
    }

    private static int indexOf(byte[] hay, byte[] needle) {
        outer:
        for (int i = 0; i + needle.length <= hay.length; i++) {
            for (int k = 0; k < needle.length; k++)
                if (hay[i + k] != needle[k])
                    continue outer;
            return i;
        }
        return -1;
    }

    private static String hex(byte[] a) {
        if (a == null)
            return "null";
        StringBuilder s = new StringBuilder();
        for (byte x : a)
            s.append(String.format("%02x", x & 0xff));
        return s.toString();
    }
}
