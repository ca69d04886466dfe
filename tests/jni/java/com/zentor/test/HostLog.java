package com.zentor.test;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/** What the test host's methods were called with, and what they answer. */
public final class HostLog {
    private static final List<String> calls = new ArrayList<>();
    private static final Map<String, String> answers = new HashMap<>();

    private HostLog() {}

    /** One call as "class name signature arg...", strings with their code points spelled out. */
    public static synchronized void record(String cls, String name, String signature, Object... args) {
        StringBuilder line = new StringBuilder(cls).append(' ').append(name).append(' ').append(signature);
        for (Object arg : args) {
            line.append(' ');
            if (arg instanceof String) {
                line.append("S:").append(spell((String) arg));
            } else if (arg instanceof Long) {
                line.append("J:").append(arg);
            } else {
                line.append("I:").append(arg);
            }
        }
        calls.add(line.toString());
    }

    private static String spell(String text) {
        StringBuilder out = new StringBuilder();
        text.codePoints().forEach(cp -> {
            if (cp >= 0x20 && cp < 0x7f && cp != '\\') {
                out.append((char) cp);
            } else {
                out.append("\\u{").append(Integer.toHexString(cp)).append('}');
            }
        });
        return out.toString();
    }

    public static synchronized String[] take() {
        String[] taken = calls.toArray(new String[0]);
        calls.clear();
        return taken;
    }

    public static synchronized void script(String name, String answer) {
        answers.put(name, answer);
    }

    public static synchronized String answer(String name, String fallback) {
        return answers.getOrDefault(name, fallback);
    }

    /** A host method told to fail throws, as a broken host would. */
    public static void failIfScripted(String name) {
        if (answer("throw:" + name, null) != null) {
            throw new IllegalStateException(name + " failed");
        }
    }
}
