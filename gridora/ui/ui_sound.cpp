#include "gridora/ui/ui_sound.h"

#include <utility>

namespace gridora {

namespace {

UiSoundEffectPlayer& installedPlayer() {
    static UiSoundEffectPlayer installed;
    return installed;
}

}  // namespace

void setUiSoundEffectPlayer(UiSoundEffectPlayer player) {
    installedPlayer() = std::move(player);
}

void playUiSoundEffect(const std::string& name) {
    if (const UiSoundEffectPlayer& play = installedPlayer()) {
        play(name);
    }
}

void playButtonClick() {
    playUiSoundEffect("BTN_CLICK");
}

}  // namespace gridora
