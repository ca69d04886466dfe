package com.zentor.test;

import com.zentor.util.CrossManager;
import com.zentor.util.MoreManager;
import com.zentor.util.NativeMethods;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CyclicBarrier;

/** The host's side of the test: loads the library and calls its native entries. */
public final class Driver {
    private Driver() {}

    public static void load(String path) {
        System.load(path);
    }

    /** Every entry except the game-service one, in a fixed order. */
    public static boolean callEntries() {
        NativeMethods.NativeSetPause();
        NativeMethods.NativeSetSoundResume();
        NativeMethods.NativeSetSoundMuteOn();
        NativeMethods.NativeSetSoundMuteOff();
        NativeMethods.NativeGoEnd();
        NativeMethods.NativeContinueGame(3);
        NativeMethods.NativeCountryCode(1);
        MoreManager.NativeMoreSet("AOS_PACKAGE", "webp", "x", "y", "\uD64D");
        MoreManager.NativeInstallPackage("com.zentor.other");
        CrossManager.NativeCrossSet("a", "b", "c", "d", "e");
        NativeMethods.NativeSetCloudReset(1);
        return NativeMethods.NativeGetCloudReset();
    }

    public static boolean getCloudReset() {
        return NativeMethods.NativeGetCloudReset();
    }

    public static void setCloudReset(int flag) {
        NativeMethods.NativeSetCloudReset(flag);
    }

    public static void sendAnswer(String answer) {
        NativeMethods.NativeZtPlayGameMessageEnd(answer);
    }

    /** threads threads, released together, each sending perThread answers "t:i" in order. */
    public static void sendAnswersAtOnce(int threads, int perThread) throws Exception {
        CyclicBarrier start = new CyclicBarrier(threads);
        List<Thread> senders = new ArrayList<>();
        for (int t = 0; t < threads; ++t) {
            final int id = t;
            Thread sender = new Thread(() -> {
                try {
                    start.await();
                } catch (Exception e) {
                    throw new RuntimeException(e);
                }
                for (int i = 0; i < perThread; ++i) {
                    NativeMethods.NativeZtPlayGameMessageEnd(id + ":" + i);
                }
            });
            sender.start();
            senders.add(sender);
        }
        for (Thread sender : senders) {
            sender.join();
        }
    }
}
