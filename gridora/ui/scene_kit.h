#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "gridora/ui/pop_layer.h"
#include "gridora/ui/touch_sprite.h"
#include "gridora/ui/zt_layer.h"

namespace engine2d {
class Animate;
class Label;
class LayerColor;
class Node;
class Sprite;
struct Color4B;
}  // namespace engine2d

// The pieces scenes are built from, so that a scene holds its own layout and behaviour only.
// Every element is named after its picture or font, which is how tests and tools find it.
namespace gridora::kit {

// A picture, or an empty sprite of the same name when it cannot be loaded, so that a scene
// works and can be looked at without its art.
engine2d::Sprite* picture(const std::string& file);

// A rectangle of one colour over the whole design screen, centred on it.
engine2d::LayerColor* screenRect(const engine2d::Color4B& color);

// A bitmap-font number, falling back to the system font when the font is missing.
engine2d::Label* numberLabel(const std::string& font, const std::string& text);

// A button from a picture, with the automatic pressed look.
template <class T>
TouchSprite* button(const std::string& file, T* owner,
                    ClickHandler<std::type_identity_t<T>> handler) {
    TouchSprite* sprite = TouchSprite::create(file.c_str(), nullptr, nullptr, owner, handler);
    sprite->setName(file);
    sprite->setSelectedImageAutoCreate();
    return sprite;
}

// The pictures one after the other, `seconds` each; a picture that cannot be loaded is left out.
engine2d::Animate* frames(const std::vector<std::string>& files, float seconds);

// The opening every button handler shares: the touch is refused unless the layer takes touches
// and the touch is on the button; kept while it lasts; `act` runs when it ends there.
template <class Act>
bool onRelease(const ZtLayer& layer, tagCLICK_EVENT_ID event, bool inside, Act act) {
    if (!layer.isTouchEnabled() || !inside) {
        return false;
    }
    if (event == CLICK_EVENT_ENDED) {
        act();
    }
    return true;
}

// A question without a close button: yes at three quarters of the popup's width, no at one
// quarter, both 65 units above its bottom.
PopLayer* yesNoPopup(const std::string& message, PopCallback yes, PopCallback no);

// A notice without a close button: the message (each "|" a line break) and one OK button
// "common/button_done.png" at half the popup's width, 65 units above its bottom; the popup closes
// when it is pressed, after `ok`.
PopLayer* noticePopup(const std::string& message, PopCallback ok = nullptr);

// Puts a popup's box below the medium advertisement the host has just shown, `adHeight` of its
// pixels tall: top-centred, 15 units under it. Without one (0) the box goes to the screen's
// centre and the result is false.
bool placeBelowAd(engine2d::Node* box, int32_t adHeight);

}  // namespace gridora::kit
