#include "gridora/host/native_entry.h"

#include <atomic>

namespace gridora::host {

namespace {

std::atomic<bool> g_continueGame{false};
std::atomic<bool> g_countryCodeIsOne{false};

}  // namespace

NativeReceivers& nativeReceivers() {
    static NativeReceivers receivers;
    return receivers;
}

void nativeZtPlayGameMessageEnd(std::string answer) {
    nativeReceivers().gameServiceAnswer.invoke(std::move(answer));
}

void nativeSetPause() {
    nativeReceivers().setPause.invoke();
}
void nativeSetSoundResume() {
    nativeReceivers().soundResume.invoke();
}
void nativeSetSoundMuteOn() {
    nativeReceivers().setSoundMute.invoke(true);
}
void nativeSetSoundMuteOff() {
    nativeReceivers().setSoundMute.invoke(false);
}
void nativeGoEnd() {
    nativeReceivers().goEnd.invoke();
}
void nativeSetCloudReset(int32_t flag) {
    nativeReceivers().setCloudReset.invoke(flag != 0);
}
bool nativeGetCloudReset() {
    return nativeReceivers().getCloudReset.ask(false);
}
void nativeContinueGame(int32_t flag) {
    g_continueGame = flag != 0;
}
void nativeCountryCode(int32_t code) {
    g_countryCodeIsOne = code == 1;
}
void nativeMoreSet(const MoreSetArgs& texts) {
    nativeReceivers().moreSet.invoke(texts);
}

void nativeInstallPackage(const std::string& package) {
    nativeReceivers().installPackage.invoke(package);
}

bool hostContinueGame() {
    return g_continueGame;
}
bool hostCountryCodeIsOne() {
    return g_countryCodeIsOne;
}

}  // namespace gridora::host
