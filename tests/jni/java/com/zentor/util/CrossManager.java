package com.zentor.util;

import com.zentor.test.HostLog;

/** The promotion helpers and their native entry. */
public final class CrossManager {
    private CrossManager() {}

    public static void cross_goMarketApp(int a0, String a1) {
        HostLog.record("com/zentor/util/CrossManager", "cross_goMarketApp", "(ILjava/lang/String;)V", a0, a1);
        HostLog.failIfScripted("cross_goMarketApp");
    }

    public static void cross_makeToast(String a0) {
        HostLog.record("com/zentor/util/CrossManager", "cross_makeToast", "(Ljava/lang/String;)V", a0);
        HostLog.failIfScripted("cross_makeToast");
    }

    public static String cross_getCountry() {
        HostLog.record("com/zentor/util/CrossManager", "cross_getCountry", "()Ljava/lang/String;");
        HostLog.failIfScripted("cross_getCountry");
        return HostLog.answer("cross_getCountry", "");
    }

    public static String cross_getLanguage() {
        HostLog.record("com/zentor/util/CrossManager", "cross_getLanguage", "()Ljava/lang/String;");
        HostLog.failIfScripted("cross_getLanguage");
        return HostLog.answer("cross_getLanguage", "");
    }

    public static void cross_sendAnalytics(String a0, String a1) {
        HostLog.record("com/zentor/util/CrossManager", "cross_sendAnalytics", "(Ljava/lang/String;Ljava/lang/String;)V", a0, a1);
        HostLog.failIfScripted("cross_sendAnalytics");
    }

    public static void cross_setSubscribeTopic(String a0) {
        HostLog.record("com/zentor/util/CrossManager", "cross_setSubscribeTopic", "(Ljava/lang/String;)V", a0);
        HostLog.failIfScripted("cross_setSubscribeTopic");
    }

    public static void cross_setUnsubscribeTopic(String a0) {
        HostLog.record("com/zentor/util/CrossManager", "cross_setUnsubscribeTopic", "(Ljava/lang/String;)V", a0);
        HostLog.failIfScripted("cross_setUnsubscribeTopic");
    }

    public static native void NativeCrossSet(String a, String b, String c, String d, String e);
}
