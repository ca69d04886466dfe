package com.zentor.util;

/** The more-games list's native entries. */
public final class MoreManager {
    private MoreManager() {}

    public static native void NativeMoreSet(String platformKey, String pictureFormat, String a, String b, String c);

    public static native void NativeInstallPackage(String pkg);
}
