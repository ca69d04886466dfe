#pragma once

#include <deque>
#include <string>
#include <utility>

#include "apps/desktop/desktop_host.h"
#include "engine2d/base/RefPtr.h"
#include "engine2d/scene/Node.h"

namespace gridora::desktop {

// Toasts drawn over every scene, one at a time in the order they came, each for the phone's
// short or long duration. Installed as the director's notification node, so scene changes
// leave it alone; like the phone's, it takes no touches.
class ToastOverlay : public engine2d::Node {
public:
    static constexpr float kShortSeconds = 2.0f;
    static constexpr float kLongSeconds = 3.5f;
    static constexpr float kFadeSeconds = 0.15f;

    static ToastOverlay* create();

    void show(const std::string& text, ToastLength length);
    // The text on screen, empty when no toast shows.
    const std::string& shownText() const { return shownText_; }

private:
    ToastOverlay() = default;
    bool init() override;
    void showNext();

    std::deque<std::pair<std::string, ToastLength>> waiting_;
    engine2d::RefPtr<engine2d::Node> shown_;
    std::string shownText_;
};

}  // namespace gridora::desktop
