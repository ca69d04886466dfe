#pragma once

#include <functional>
#include <string_view>
#include <utility>

#include "engine2d/scene/Node.h"

namespace gridora::desktop {

// While the game service looks for an opponent, a panel near the top of the screen says so and
// offers to cancel, as the phone's game service shows its own screen over the game. It follows
// the channel: a "startmatch" or "startmatch33" the service took shows it, and the answer that
// pairs the player ("setopp"), ends the wait ("myoutend"), fails it ("onerror") or signs out
// hides it. Cancel, or the back key while it shows, leaves the queue. Installed under the
// director's notification node, beside the toasts; it takes only the touches on its panel.
class MatchSearchOverlay : public engine2d::Node {
public:
    static constexpr std::string_view kSearchingText = "Looking for an opponent...";
    static constexpr std::string_view kCancelText = "Cancel";
    // The panel's upper edge, a little below the top of the screen.
    static constexpr float kPanelTop = 780;

    // leave sends the command that ends the search.
    static MatchSearchOverlay* create(std::function<void()> leave);

    // A command the channel was given, with its immediate answer.
    void commandSent(std::string_view command, std::string_view answer);
    // A later answer of the channel.
    void answerArrived(std::string_view answer);

    bool isShowing() const { return panel_->isVisible(); }
    engine2d::Node* panel() const { return panel_; }
    engine2d::Node* cancelButton() const { return cancelButton_; }

private:
    explicit MatchSearchOverlay(std::function<void()> leave) : leave_(std::move(leave)) {}
    bool init() override;
    void listenForInput();
    void setShowing(bool showing);
    void cancel();

    std::function<void()> leave_;
    engine2d::Node* panel_ = nullptr;  // children, kept by the overlay
    engine2d::Node* cancelButton_ = nullptr;
    bool cancelPressed_ = false;
};

}  // namespace gridora::desktop
