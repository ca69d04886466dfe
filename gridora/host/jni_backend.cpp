#include "gridora/host/jni_backend.h"

#include <vector>

#include "gridora/host/utf16.h"

namespace gridora::host {

namespace {

constexpr std::string_view kStringType = "Ljava/lang/String;";

// The JNIEnv of this thread, attaching a thread the VM does not know for the length of one call.
class ThreadEnv {
public:
    explicit ThreadEnv(JavaVM* vm) : vm_(vm) {
        if (vm_->GetEnv(reinterpret_cast<void**>(&env_), JNI_VERSION_1_6) == JNI_EDETACHED) {
            attached_ =
                vm_->AttachCurrentThread(reinterpret_cast<void**>(&env_), nullptr) == JNI_OK;
            if (!attached_) {
                env_ = nullptr;
            }
        }
    }
    ~ThreadEnv() {
        if (attached_) {
            vm_->DetachCurrentThread();
        }
    }
    ThreadEnv(const ThreadEnv&) = delete;
    ThreadEnv& operator=(const ThreadEnv&) = delete;

    JNIEnv* get() const { return env_; }

private:
    JavaVM* vm_;
    JNIEnv* env_ = nullptr;
    bool attached_ = false;
};

bool clearedException(JNIEnv* env) {
    if (env->ExceptionCheck() == JNI_FALSE) {
        return false;
    }
    env->ExceptionClear();
    return true;
}

jstring toJavaString(JNIEnv* env, const std::string& text) {
    const std::u16string units = utf8ToUtf16(text);
    return env->NewString(reinterpret_cast<const jchar*>(units.data()),
                          static_cast<jsize>(units.size()));
}

// The parameter types of a signature, one per element ("I", "J", "Ljava/lang/String;"), and
// its return type; false for a malformed signature.
bool splitSignature(std::string_view signature, std::vector<std::string_view>& params,
                    std::string_view& result) {
    if (signature.empty() || signature.front() != '(') {
        return false;
    }
    std::size_t i = 1;
    while (i < signature.size() && signature[i] != ')') {
        std::size_t end = i + 1;
        if (signature[i] == 'L') {
            end = signature.find(';', i);
            if (end == std::string_view::npos) {
                return false;
            }
            ++end;
        }
        params.push_back(signature.substr(i, end - i));
        i = end;
    }
    if (i >= signature.size()) {
        return false;
    }
    result = signature.substr(i + 1);
    return true;
}

// Java arguments for args, checked against the signature; the strings made are local refs
// that the caller deletes.
bool makeArguments(JNIEnv* env, const std::vector<std::string_view>& params,
                   std::span<const HostArg> args, std::vector<jvalue>& values,
                   std::vector<jobject>& locals) {
    if (params.size() != args.size()) {
        return false;
    }
    for (std::size_t k = 0; k < args.size(); ++k) {
        jvalue value{};
        if (params[k] == "I" && std::holds_alternative<int32_t>(args[k])) {
            value.i = std::get<int32_t>(args[k]);
        } else if (params[k] == "J" && std::holds_alternative<int64_t>(args[k])) {
            value.j = std::get<int64_t>(args[k]);
        } else if (params[k] == kStringType && std::holds_alternative<std::string>(args[k])) {
            jstring text = toJavaString(env, std::get<std::string>(args[k]));
            if (text == nullptr) {
                clearedException(env);
                return false;
            }
            locals.push_back(text);
            value.l = text;
        } else {
            return false;
        }
        values.push_back(value);
    }
    return true;
}

std::optional<HostResult> invoke(JNIEnv* env, jclass cls, jmethodID id, std::string_view resultType,
                                 const jvalue* values) {
    HostResult result;
    if (resultType == "V") {
        env->CallStaticVoidMethodA(cls, id, values);
    } else if (resultType == "I") {
        result = static_cast<int32_t>(env->CallStaticIntMethodA(cls, id, values));
    } else if (resultType == "Z") {
        result = env->CallStaticBooleanMethodA(cls, id, values) != JNI_FALSE;
    } else if (resultType == kStringType) {
        auto text = static_cast<jstring>(env->CallStaticObjectMethodA(cls, id, values));
        if (clearedException(env)) {
            return std::nullopt;
        }
        result = fromJavaString(env, text);
        if (text != nullptr) {
            env->DeleteLocalRef(text);
        }
    } else {
        return std::nullopt;
    }
    if (clearedException(env)) {
        return std::nullopt;
    }
    return result;
}

}  // namespace

std::string fromJavaString(JNIEnv* env, jstring text) {
    if (text == nullptr) {
        return {};
    }
    std::u16string units(static_cast<std::size_t>(env->GetStringLength(text)), u'\0');
    env->GetStringRegion(text, 0, static_cast<jsize>(units.size()),
                         reinterpret_cast<jchar*>(units.data()));
    return utf16ToUtf8(units);
}

std::optional<HostResult> JniBackend::callStatic(const HostMethod& method,
                                                 std::span<const HostArg> args) {
    std::vector<std::string_view> params;
    std::string_view resultType;
    if (!splitSignature(method.signature, params, resultType)) {
        return std::nullopt;
    }
    ThreadEnv threadEnv(vm_);
    JNIEnv* env = threadEnv.get();
    if (env == nullptr) {
        return std::nullopt;
    }
    const std::string cls(method.cls);
    const std::string name(method.name);
    const std::string signature(method.signature);

    jclass clazz = env->FindClass(cls.c_str());
    if (clazz == nullptr) {
        clearedException(env);
        return std::nullopt;
    }
    std::optional<HostResult> result;
    jmethodID id = env->GetStaticMethodID(clazz, name.c_str(), signature.c_str());
    if (id == nullptr) {
        clearedException(env);
    } else {
        std::vector<jvalue> values;
        std::vector<jobject> locals;
        if (makeArguments(env, params, args, values, locals)) {
            result = invoke(env, clazz, id, resultType, values.data());
        }
        for (jobject local : locals) {
            env->DeleteLocalRef(local);
        }
    }
    env->DeleteLocalRef(clazz);
    return result;
}

}  // namespace gridora::host
