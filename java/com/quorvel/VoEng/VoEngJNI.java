package com.quorvel.VoEng;

/**
 * Java side of the VoEng host bridge. An activity creates one instance and
 * calls it in this order: {@link #initVoAppWithDir} once the application's
 * native start-up code has registered its VoApp; then, on the rendering
 * thread that holds the OpenGL ES context, {@link #initWindow} when the
 * drawing surface is created, {@link #setScreenSize} when its size is known
 * or changes, {@link #drawUpdate} once per frame and {@link #releaseWindow}
 * when the surface goes away. {@link #sendAppCmd} and {@link #debugPrint}
 * may be called at any time.
 *
 * Loading this class loads libVoEng.so (System.loadLibrary("VoEng")).
 */
public class VoEngJNI {
    static {
        System.loadLibrary("VoEng");
    }

    /** Hands over the resource and document folders and runs VoApp.onInit(). */
    public native void initVoAppWithDir(String pathRes, String pathDoc);

    /** The drawing surface exists: every window initialises on its next frame. */
    public native void initWindow();

    /** The drawing surface is gone: windows drop their scenes, the engine is released. */
    public native void releaseWindow();

    /** Size of the drawing surface in pixels. */
    public native void setScreenSize(int width, int height);

    /** One frame; deltaT is the time since the previous frame. */
    public native void drawUpdate(float deltaT);

    /** Writes "JNI debugPrint[msg]" to the Android log. */
    public native void debugPrint(String msg);

    /** Passes a command to VoApp.onCmd() and returns its reply. */
    public native String sendAppCmd(String cmd);
}
