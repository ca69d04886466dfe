package com.zentor.util;

/** The methods the library implements. */
public final class NativeMethods {
    private NativeMethods() {}

    public static native void NativeZtPlayGameMessageEnd(String answer);
    public static native void NativeSetPause();
    public static native void NativeSetSoundResume();
    public static native void NativeSetSoundMuteOn();
    public static native void NativeSetSoundMuteOff();
    public static native void NativeGoEnd();
    public static native void NativeSetCloudReset(int flag);
    public static native boolean NativeGetCloudReset();
    public static native void NativeContinueGame(int flag);
    public static native void NativeCountryCode(int code);
}
