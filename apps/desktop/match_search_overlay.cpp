/*
 * Shows a small panel with a cancel button while the player waits for an opponent. The texts of
 * the game-service channel drive it: an accepted start command shows the panel, and an answer that
 * settles or breaks off the search hides it. The input listeners are registered once and check the
 * panel's visibility, which is the only record that a search is on. Cancelling by touch or key
 * hides the panel and then calls the leave callback.
 */
#include "apps/desktop/match_search_overlay.h"

#include "apps/desktop/game_service/gateway_client.h"
#include "engine2d/input/EventDispatcher.h"
#include "engine2d/input/EventListener.h"
#include "engine2d/scene/Director.h"
#include "engine2d/scene/Label.h"
#include "engine2d/scene/Layer.h"
#include "gridora/util/ztutils.h"

namespace gridora::desktop {

using namespace engine2d;

namespace {

constexpr Size kPanelSize(340, 110);
constexpr Size kButtonSize(140, 40);
constexpr float kFontSize = 22;
constexpr float kPadding = 12;

// Letter case is ignored, so "StartMatch33" counts as well.
bool startsSearch(std::string_view command) {
    const std::string name = ztutils::toLower(command);
    return name == "startmatch" || name == "startmatch33";
}

// Room events share the command "onsetdata", so the event itself has to be looked at: only these
// two end the search, and others leave the panel up.
bool endsSearch(const game_service::ChannelTextKind& answer) {
    if (answer.command == "onsetdata") {
        return answer.roomEvent == "setopp" || answer.roomEvent == "myoutend";
    }
    return answer.command == "onerror" || answer.command == "googlelogout";
}

// The touch is converted to the node's own space, where its rectangle starts at (0, 0), so the
// test holds wherever the parents are placed.
bool isOn(const Node* node, const Touch* touch) {
    return Rect(Vec2(), node->getContentSize()).containsPoint(node->convertTouchToNodeSpace(touch));
}

// The position is worked out once from the parent's size, so the parent must have its size before
// this call.
Label* centredLabel(std::string_view text, Node* parent) {
    Label* label = Label::createWithSystemFont(std::string(text), "", kFontSize);
    const Size size = parent->getContentSize();
    label->setPosition(size.width / 2, size.height / 2);
    parent->addChild(label);
    return label;
}

}  // namespace

MatchSearchOverlay* MatchSearchOverlay::create(std::function<void()> leave) {
    auto* overlay = new MatchSearchOverlay(std::move(leave));
    return autoreleased(overlay, overlay->init());
}

bool MatchSearchOverlay::init() {
    const Size win = Director::getInstance()->getWinSize();
    setContentSize(win);
    panel_ = LayerColor::create(Color4B(40, 40, 40, 230), kPanelSize.width, kPanelSize.height);
    panel_->setPosition((win.width - kPanelSize.width) / 2, kPanelTop - kPanelSize.height);
    addChild(panel_);

    Node* message = Node::create();
    message->setContentSize(Size(kPanelSize.width, kFontSize + kPadding));
    // Measured from the panel's bottom edge: the strip is 22 + 12 = 34 high and starts at 110 - 12
    // - 34 = 64. The button covers 12 to 52, which leaves a gap of 12 between them.
    message->setPosition(0, kPanelSize.height - kPadding - message->getContentSize().height);
    panel_->addChild(message);
    centredLabel(kSearchingText, message);

    cancelButton_ =
        LayerColor::create(Color4B(90, 90, 90, 255), kButtonSize.width, kButtonSize.height);
    cancelButton_->setPosition((kPanelSize.width - kButtonSize.width) / 2, kPadding);
    panel_->addChild(cancelButton_);
    centredLabel(kCancelText, cancelButton_);

    panel_->setVisible(false);
    listenForInput();
    return true;
}

void MatchSearchOverlay::listenForInput() {
    auto* touches = EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](Touch* touch, Event*) {
        // Returning false leaves the touch to the scene below. A touch anywhere on the panel is
        // claimed and swallowed, even beside the button.
        if (!isShowing() || !isOn(panel_, touch)) {
            return false;
        }
        cancelPressed_ = isOn(cancelButton_, touch);
        return true;
    };
    touches->onTouchEnded = [this](Touch* touch, Event*) {
        // A press counts only when it both starts and ends on the button, so sliding off it calls
        // the cancel off. Visibility is checked again because an answer may have hidden the panel
        // in between.
        if (cancelPressed_ && isShowing() && isOn(cancelButton_, touch)) {
            cancel();
        }
        cancelPressed_ = false;
    };
    touches->onTouchCancelled = [this](Touch*, Event*) { cancelPressed_ = false; };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);

    // The back key is the panel's while it shows; scenes act on its release.
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [this](KeyCode, Event* event) {
        if (isShowing()) {
            event->stopPropagation();
        }
    };
    keys->onKeyReleased = [this](KeyCode, Event* event) {
        if (isShowing()) {
            event->stopPropagation();
            cancel();
        }
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
}

// Code "0" means only that the command was taken, which is when the wait begins. A refused command
// leaves the panel as it was.
void MatchSearchOverlay::commandSent(std::string_view command, std::string_view answer) {
    if (startsSearch(game_service::kindOf(command).command) &&
        game_service::kindOf(answer).code == "0") {
        setShowing(true);
    }
}

void MatchSearchOverlay::answerArrived(std::string_view answer) {
    if (endsSearch(game_service::kindOf(answer))) {
        setShowing(false);
    }
}

void MatchSearchOverlay::setShowing(bool showing) {
    panel_->setVisible(showing);
    // Hiding forgets a press in progress. If an opponent is found while the button is held, the
    // release does nothing, even if the panel has been shown again by then.
    cancelPressed_ = cancelPressed_ && showing;
}

void MatchSearchOverlay::cancel() {
    // Hidden before the callback runs, so whatever the callback sets off finds the search already
    // closed here.
    setShowing(false);
    if (leave_) {
        leave_();
    }
}

}  // namespace gridora::desktop
