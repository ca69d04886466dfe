package com.zentor.util;

import com.zentor.test.HostLog;

/** The consent helpers. */
public final class GdprManager {
    private GdprManager() {}

    public static String gdpr_getCountry() {
        HostLog.record("com/zentor/util/GdprManager", "gdpr_getCountry", "()Ljava/lang/String;");
        HostLog.failIfScripted("gdpr_getCountry");
        return HostLog.answer("gdpr_getCountry", "");
    }

    public static void gdpr_openUrl(String a0) {
        HostLog.record("com/zentor/util/GdprManager", "gdpr_openUrl", "(Ljava/lang/String;)V", a0);
        HostLog.failIfScripted("gdpr_openUrl");
    }
}
