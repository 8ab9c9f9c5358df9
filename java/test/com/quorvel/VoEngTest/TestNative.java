package com.quorvel.VoEngTest;

/**
 * The test-only native library (libVoEngJniTestApp.so): the application's
 * start-up code, the headless GLES context of the rendering thread, pixel
 * and GL state read-back, and capture of standard output and error.
 */
final class TestNative {
    private TestNative() {}

    /** VoEngJNI::setVoAppInstance(the test application). */
    static native void registerApp();
    /** VoEngJNI::setVoAppInstance(nullptr): installs the Android log sink only. */
    static native void registerNull();
    static native long appAddress();
    static native byte[] appPathRes();
    static native byte[] appPathDoc();
    /** The last command text onCmd received, as the application saw its bytes. */
    static native byte[] lastCmd();
    static native int appInitCount();
    static native int windowInitCount();
    static native int sceneUpdateCount();
    static native float lastDeltaT();
    static native float[] windowSize();
    static native boolean engineEnabled();

    /** Creates a w x h headless context and makes it current on this thread. */
    static native boolean createContext(int w, int h);
    static native void destroyContext();
    /** RGBA8 pixels of the rectangle, bottom row first. */
    static native byte[] readPixels(int x, int y, int w, int h);
    static native int glError();
    /** GL errors the driver reported through GL_KHR_debug since the last call. */
    static native String takeGlDebugErrors();
    /** Programs, shaders, buffers and textures still alive in the context. */
    static native int liveGlNames();

    static native boolean tapStart(String prefix);
    static native byte[] tapTakeOut();
    static native byte[] tapTakeErr();
    static native void tapStop();
}
