#include "gridora/ui/ui_sound.h"

#include <utility>

namespace gridora {

namespace {

// Main thread only, like every widget.
SoundEffectPlayer& installedPlayer() {
    static SoundEffectPlayer player;
    return player;
}

}  // namespace

void setUiSoundEffectPlayer(SoundEffectPlayer player) {
    installedPlayer() = std::move(player);
}

void playUiSoundEffect(const std::string& name) {
    if (const SoundEffectPlayer& player = installedPlayer()) {
        player(name);
    }
}

}  // namespace gridora
