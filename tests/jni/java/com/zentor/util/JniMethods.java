package com.zentor.util;

import com.zentor.test.HostLog;

/** The host helpers, as a host that lacks showFullAd. */
public final class JniMethods {
    private JniMethods() {}

    public static String getCountry() {
        HostLog.record("com/zentor/util/JniMethods", "getCountry", "()Ljava/lang/String;");
        HostLog.failIfScripted("getCountry");
        return HostLog.answer("getCountry", "");
    }

    public static String getLanguage() {
        HostLog.record("com/zentor/util/JniMethods", "getLanguage", "()Ljava/lang/String;");
        HostLog.failIfScripted("getLanguage");
        return HostLog.answer("getLanguage", "");
    }

    public static void showAd(int a0) {
        HostLog.record("com/zentor/util/JniMethods", "showAd", "(I)V", a0);
        HostLog.failIfScripted("showAd");
    }

    public static void hideAd() {
        HostLog.record("com/zentor/util/JniMethods", "hideAd", "()V");
        HostLog.failIfScripted("hideAd");
    }

    public static int showMidAd(int a0) {
        HostLog.record("com/zentor/util/JniMethods", "showMidAd", "(I)I", a0);
        HostLog.failIfScripted("showMidAd");
        return Integer.parseInt(HostLog.answer("showMidAd", "0"));
    }

    public static void hideMidAd() {
        HostLog.record("com/zentor/util/JniMethods", "hideMidAd", "()V");
        HostLog.failIfScripted("hideMidAd");
    }

    public static void goUpdate(int a0, String a1) {
        HostLog.record("com/zentor/util/JniMethods", "goUpdate", "(ILjava/lang/String;)V", a0, a1);
        HostLog.failIfScripted("goUpdate");
    }

    public static void goMarketApp(int a0, String a1) {
        HostLog.record("com/zentor/util/JniMethods", "goMarketApp", "(ILjava/lang/String;)V", a0, a1);
        HostLog.failIfScripted("goMarketApp");
    }

    public static void goGoogleZentor() {
        HostLog.record("com/zentor/util/JniMethods", "goGoogleZentor", "()V");
        HostLog.failIfScripted("goGoogleZentor");
    }

    public static void goZentorYouTube() {
        HostLog.record("com/zentor/util/JniMethods", "goZentorYouTube", "()V");
        HostLog.failIfScripted("goZentorYouTube");
    }

    public static void openUrl(String a0) {
        HostLog.record("com/zentor/util/JniMethods", "openUrl", "(Ljava/lang/String;)V", a0);
        HostLog.failIfScripted("openUrl");
    }

    public static void goshare() {
        HostLog.record("com/zentor/util/JniMethods", "goshare", "()V");
        HostLog.failIfScripted("goshare");
    }

    public static void makeToast(String a0) {
        HostLog.record("com/zentor/util/JniMethods", "makeToast", "(Ljava/lang/String;)V", a0);
        HostLog.failIfScripted("makeToast");
    }

    public static void makeToastLong(String a0) {
        HostLog.record("com/zentor/util/JniMethods", "makeToastLong", "(Ljava/lang/String;)V", a0);
        HostLog.failIfScripted("makeToastLong");
    }

    public static void sendTrackerInfo(String a0, String a1, String a2, String a3, long a4) {
        HostLog.record("com/zentor/util/JniMethods", "sendTrackerInfo", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;J)V", a0, a1, a2, a3, a4);
        HostLog.failIfScripted("sendTrackerInfo");
    }

    public static void sendTrackerScreenInfo(String a0) {
        HostLog.record("com/zentor/util/JniMethods", "sendTrackerScreenInfo", "(Ljava/lang/String;)V", a0);
        HostLog.failIfScripted("sendTrackerScreenInfo");
    }

    public static boolean checkNet() {
        HostLog.record("com/zentor/util/JniMethods", "checkNet", "()Z");
        HostLog.failIfScripted("checkNet");
        return Boolean.parseBoolean(HostLog.answer("checkNet", "false"));
    }
}
