#pragma once

#include <string>

#include "apps/desktop/desktop_host.h"
#include "engine2d/base/RefPtr.h"
#include "engine2d/scene/Node.h"

namespace gridora::desktop {

// Toasts drawn over every scene, each for the phone's short or long duration. A new toast takes
// the place of the one showing: the game's toasts tell what is the case now (whose turn it is),
// and queued ones would come late. They sit in the band of the play scenes' bottom panel, clear
// of the board. Installed as the director's notification node, so scene changes leave it alone;
// like the phone's, it takes no touches.
class ToastOverlay : public engine2d::Node {
public:
    static constexpr float kShortSeconds = 2.0f;
    static constexpr float kLongSeconds = 3.5f;
    static constexpr float kFadeSeconds = 0.15f;
    // The top of the band toasts sit in: the bottom panel's upper edge, below the board.
    static constexpr float kBandTop = 118;

    static ToastOverlay* create();

    void show(const std::string& text, ToastLength length);
    // The text on screen, empty when no toast shows.
    const std::string& shownText() const { return shownText_; }
    // The toast's box on screen, while one shows.
    engine2d::Node* shownToast() const { return shown_.get(); }

private:
    ToastOverlay() = default;
    bool init() override;
    void hideShown();

    engine2d::RefPtr<engine2d::Node> shown_;
    std::string shownText_;
};

}  // namespace gridora::desktop
