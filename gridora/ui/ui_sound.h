#pragma once

#include <functional>
#include <string>

namespace gridora {

// How the widgets play their sounds ("BTN_CLICK"): the application manager installs its
// playSoundEffect here when it is created, so settings and the sound table stay its own. With
// none installed the widgets are silent.
using SoundEffectPlayer = std::function<void(const std::string& name)>;

void setUiSoundEffectPlayer(SoundEffectPlayer player);
void playUiSoundEffect(const std::string& name);

}  // namespace gridora
