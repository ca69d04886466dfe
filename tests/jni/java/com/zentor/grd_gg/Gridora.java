package com.zentor.grd_gg;

import com.zentor.test.HostLog;

/** The host activity's game-service entry. */
public final class Gridora {
    private Gridora() {}

    public static String ztPlayGameMessage(String command) {
        HostLog.record("com/zentor/grd_gg/Gridora", "ztPlayGameMessage",
                "(Ljava/lang/String;)Ljava/lang/String;", command);
        HostLog.failIfScripted("ztPlayGameMessage");
        return HostLog.answer("ztPlayGameMessage", "{\"ret_code\":\"0\"}");
    }
}
