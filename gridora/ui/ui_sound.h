#pragma once

#include <functional>
#include <string>

// The sound effects ui's widgets play (a popup button's click). The effects belong to the
// application manager, which sets the player while it lives; with none set, nothing plays.
// Main thread only.
namespace gridora {

using UiSoundEffectPlayer = std::function<void(const std::string& name)>;

// Replaces the player; an empty one silences the widgets.
void setUiSoundEffectPlayer(UiSoundEffectPlayer player);
void playUiSoundEffect(const std::string& name);
// The click every button makes.
void playButtonClick();

}  // namespace gridora
