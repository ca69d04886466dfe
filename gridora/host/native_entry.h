#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <utility>

// What the host's native entry points reach. The host may call them from any of its threads;
// each returns without waiting for engine work. The objects that act on them (launch, the
// application manager, the game service's answer queue, the promotion package) register their
// receivers here while they live; an entry point without a receiver does nothing and answers its
// default.
namespace gridora::host {

// One receiver. Clearing or replacing it waits for calls in progress, so an owner that clears
// its receiver in its destructor is never called afterwards. A receiver must not change its own
// slot while it runs.
template <class Signature>
class Slot {
public:
    using Fn = std::function<Signature>;

    void set(Fn fn) {
        std::unique_lock lock(mutex_);
        fn_ = std::move(fn);
    }
    void clear() { set(nullptr); }

protected:
    mutable std::shared_mutex mutex_;
    Fn fn_;
};

// A receiver of a notice.
template <class... Args>
class ReceiverSlot : public Slot<void(Args...)> {
public:
    void invoke(Args... args) const {
        std::shared_lock lock(this->mutex_);
        if (this->fn_) {
            this->fn_(std::move(args)...);
        }
    }
};

// A receiver that answers; fallback when none is registered.
template <class Result>
class QuerySlot : public Slot<Result()> {
public:
    Result ask(Result fallback) const {
        std::shared_lock lock(this->mutex_);
        return this->fn_ ? this->fn_() : fallback;
    }
};

// The five texts of the promotion package's more-games request.
using MoreSetArgs = std::array<std::string, 5>;

struct NativeReceivers {
    ReceiverSlot<std::string> gameServiceAnswer;  // set from library load by the answer queue
    ReceiverSlot<> setPause;                      // the current main layer's pause handler
    ReceiverSlot<> soundResume;                   // resume music after a background transition
    ReceiverSlot<bool> setSoundMute;              // true: music_on and snd_on off; false: on
    ReceiverSlot<> goEnd;                         // end the main loop and the application
    ReceiverSlot<bool> setCloudReset;             // the clorest setting
    QuerySlot<bool> getCloudReset;
    ReceiverSlot<const MoreSetArgs&> moreSet;         // fetch a new more-games list
    ReceiverSlot<const std::string&> installPackage;  // a package the host reports installed
};

NativeReceivers& nativeReceivers();

// The entry points in the form every home calls them (JNI, desktop, tests).
void nativeZtPlayGameMessageEnd(std::string answer);
void nativeSetPause();
void nativeSetSoundResume();
void nativeSetSoundMuteOn();
void nativeSetSoundMuteOff();
void nativeGoEnd();
void nativeSetCloudReset(int32_t flag);
bool nativeGetCloudReset();
void nativeContinueGame(int32_t flag);
void nativeCountryCode(int32_t code);
void nativeMoreSet(const MoreSetArgs& texts);
void nativeInstallPackage(const std::string& package);

// What the host last reported; nothing in the game acts on these.
bool hostContinueGame();
bool hostCountryCodeIsOne();

}  // namespace gridora::host
