// The native methods the Java host calls, under the exact names the Java native interface
// derives from their classes. Each hands its arguments to the entry points of native_entry.h
// and returns at once.
#include <jni.h>

#include <memory>

#include "gridora/host/jni_backend.h"
#include "gridora/host/native_entry.h"

namespace host = gridora::host;

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    host::installBackend(std::make_shared<host::JniBackend>(vm));
    return JNI_VERSION_1_6;
}

JNIEXPORT void JNICALL JNI_OnUnload(JavaVM* /*vm*/, void* /*reserved*/) {
    host::installBackend(nullptr);
}

JNIEXPORT void JNICALL Java_com_zentor_util_NativeMethods_NativeZtPlayGameMessageEnd(
    JNIEnv* env, jclass /*cls*/, jstring answer) {
    host::nativeZtPlayGameMessageEnd(host::fromJavaString(env, answer));
}

JNIEXPORT void JNICALL Java_com_zentor_util_NativeMethods_NativeSetPause(JNIEnv* /*env*/,
                                                                         jclass /*cls*/) {
    host::nativeSetPause();
}

JNIEXPORT void JNICALL Java_com_zentor_util_NativeMethods_NativeSetSoundResume(JNIEnv* /*env*/,
                                                                               jclass /*cls*/) {
    host::nativeSetSoundResume();
}

JNIEXPORT void JNICALL Java_com_zentor_util_NativeMethods_NativeSetSoundMuteOn(JNIEnv* /*env*/,
                                                                               jclass /*cls*/) {
    host::nativeSetSoundMuteOn();
}

JNIEXPORT void JNICALL Java_com_zentor_util_NativeMethods_NativeSetSoundMuteOff(JNIEnv* /*env*/,
                                                                                jclass /*cls*/) {
    host::nativeSetSoundMuteOff();
}

JNIEXPORT void JNICALL Java_com_zentor_util_NativeMethods_NativeGoEnd(JNIEnv* /*env*/,
                                                                      jclass /*cls*/) {
    host::nativeGoEnd();
}

JNIEXPORT void JNICALL Java_com_zentor_util_NativeMethods_NativeSetCloudReset(JNIEnv* /*env*/,
                                                                              jclass /*cls*/,
                                                                              jint flag) {
    host::nativeSetCloudReset(flag);
}

JNIEXPORT jboolean JNICALL Java_com_zentor_util_NativeMethods_NativeGetCloudReset(JNIEnv* /*env*/,
                                                                                  jclass /*cls*/) {
    return host::nativeGetCloudReset() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_zentor_util_NativeMethods_NativeContinueGame(JNIEnv* /*env*/,
                                                                             jclass /*cls*/,
                                                                             jint flag) {
    host::nativeContinueGame(flag);
}

JNIEXPORT void JNICALL Java_com_zentor_util_NativeMethods_NativeCountryCode(JNIEnv* /*env*/,
                                                                            jclass /*cls*/,
                                                                            jint code) {
    host::nativeCountryCode(code);
}

JNIEXPORT void JNICALL Java_com_zentor_util_MoreManager_NativeMoreSet(JNIEnv* env, jclass /*cls*/,
                                                                      jstring platformKey,
                                                                      jstring pictureFormat,
                                                                      jstring third, jstring fourth,
                                                                      jstring fifth) {
    host::nativeMoreSet({host::fromJavaString(env, platformKey),
                         host::fromJavaString(env, pictureFormat), host::fromJavaString(env, third),
                         host::fromJavaString(env, fourth), host::fromJavaString(env, fifth)});
}

JNIEXPORT void JNICALL Java_com_zentor_util_MoreManager_NativeInstallPackage(JNIEnv* env,
                                                                             jclass /*cls*/,
                                                                             jstring package) {
    host::nativeInstallPackage(host::fromJavaString(env, package));
}

// The promotion package's own settings from the host; nothing in the game depends on them.
JNIEXPORT void JNICALL Java_com_zentor_util_CrossManager_NativeCrossSet(
    JNIEnv* /*env*/, jclass /*cls*/, jstring /*a*/, jstring /*b*/, jstring /*c*/, jstring /*d*/,
    jstring /*e*/) {}

}  // extern "C"
