#pragma once

#include <jni.h>

#include <string>

#include "gridora/host/host_bridge.h"

// The Android home: each call finds the class and the static method by name and signature at
// that moment (FindClass, GetStaticMethodID), so a host without a method costs nothing but the
// lookup. A pending Java exception from a failed lookup or from the method is cleared, and the
// call counts as missing.
namespace gridora::host {

class JniBackend : public HostBackend {
public:
    explicit JniBackend(JavaVM* vm) : vm_(vm) {}

    std::optional<HostResult> callStatic(const HostMethod& method,
                                         std::span<const HostArg> args) override;

private:
    JavaVM* vm_;
};

// A Java string as UTF-8 (empty for null).
std::string fromJavaString(JNIEnv* env, jstring text);

}  // namespace gridora::host
