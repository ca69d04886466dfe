#include "engine2d/scene/Node.h"

#include <algorithm>
#include <cassert>

#include "engine2d/action/Action.h"
#include "engine2d/action/ActionManager.h"
#include "engine2d/input/EventDispatcher.h"
#include "engine2d/input/Touch.h"
#include "engine2d/scene/Director.h"

namespace engine2d {

namespace {

std::uint64_t nextOrderOfArrival() {
    static std::uint64_t counter = 0;
    return ++counter;
}

std::uint8_t multiply(std::uint8_t a, std::uint8_t b) {
    return static_cast<std::uint8_t>((static_cast<unsigned>(a) * b + 127) / 255);
}

Color3B multiply(const Color3B& a, const Color3B& b) {
    return {multiply(a.r, b.r), multiply(a.g, b.g), multiply(a.b, b.b)};
}

}  // namespace

Node::Node()
    : scheduler_(Director::getInstance()->getScheduler()),
      actionManager_(Director::getInstance()->getActionManager()),
      eventDispatcher_(Director::getInstance()->getEventDispatcher()),
      orderOfArrival_(nextOrderOfArrival()) {}

Node::~Node() {
    eventDispatcher_->removeEventListenersForTarget(this);
    actionManager_->removeAllActionsFromTarget(this);
    scheduler_->unscheduleAllForTarget(Scheduler::targetKey(this));
    for (const auto& child : children_) {
        child->parent_ = nullptr;
    }
}

Node* Node::create() {
    auto* node = new Node();
    return autoreleased(node, node->init());
}

// --- children ---------------------------------------------------------------------------------

void Node::addChild(Node* child, int localZOrder, int tag, const std::string& name) {
    assert(child != nullptr && "addChild of null");
    assert(child->parent_ == nullptr && "child already has a parent");
    assert(child != this && "a node cannot be its own child");
    if (child == nullptr || child->parent_ != nullptr || child == this) {
        return;
    }
    children_.emplace_back(child);
    childrenUnsorted_ = true;
    child->localZOrder_ = localZOrder;
    child->tag_ = tag;
    child->name_ = name;
    child->orderOfArrival_ = nextOrderOfArrival();
    child->parent_ = this;
    child->refreshDisplayedOpacity(parentOpacityForChildren());
    child->refreshDisplayedColor(parentColorForChildren());
    if (running_) {
        child->onEnter();
        if (transitionFinished_) {
            child->onEnterTransitionDidFinish();
        }
    }
}

void Node::detachChild(Node* child, bool cleanup) {
    const RefPtr<Node> keep = child;
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) {
        child->cleanup();
    }
    // The exit handlers may already have taken the child away.
    const auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) {
        child->parent_ = nullptr;
        child->refreshDisplayedOpacity(255);
        child->refreshDisplayedColor(Color3B::WHITE);
        children_.erase(it);
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    if (child == nullptr || child->parent_ != this) {
        return;
    }
    detachChild(child, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) {
        removeChild(child, cleanup);
    }
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) {
        removeChild(child, cleanup);
    }
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    const std::vector<RefPtr<Node>> children = children_;
    for (const auto& child : children) {
        if (child->parent_ == this) {
            detachChild(child.get(), cleanup);
        }
    }
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_ != nullptr) {
        parent_->removeChild(this, cleanup);
    }
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (child == nullptr || child->parent_ != this) {
        return;
    }
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = nextOrderOfArrival();
    childrenUnsorted_ = true;
    markDrawnStateChanged();
}

void Node::setLocalZOrder(int localZOrder) {
    if (parent_ != nullptr) {
        parent_->reorderChild(this, localZOrder);
    } else {
        localZOrder_ = localZOrder;
    }
}

Node* Node::getChildByTag(int tag) const {
    for (const auto& child : getChildren()) {
        if (child->tag_ == tag) {
            return child.get();
        }
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (const auto& child : getChildren()) {
        if (child->name_ == name) {
            return child.get();
        }
    }
    return nullptr;
}

const std::vector<RefPtr<Node>>& Node::getChildren() const {
    sortChildren();
    return children_;
}

void Node::sortChildren() const {
    if (!childrenUnsorted_) {
        return;
    }
    std::sort(children_.begin(), children_.end(), [](const RefPtr<Node>& a, const RefPtr<Node>& b) {
        if (a->localZOrder_ != b->localZOrder_) {
            return a->localZOrder_ < b->localZOrder_;
        }
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    childrenUnsorted_ = false;
}

// --- geometry ---------------------------------------------------------------------------------

void Node::setPosition(const Vec2& position) {
    if (position != position_) {
        position_ = position;
        geometryChanged();
    }
}

void Node::setAnchorPoint(const Vec2& anchor) {
    if (anchor != anchorPoint_) {
        anchorPoint_ = anchor;
        geometryChanged();
    }
}

Vec2 Node::getAnchorPointInPoints() const {
    return {anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height};
}

void Node::setContentSize(const Size& size) {
    if (size != contentSize_) {
        contentSize_ = size;
        geometryChanged();
    }
}

void Node::setScale(float scaleX, float scaleY) {
    if (scaleX != scaleX_ || scaleY != scaleY_) {
        scaleX_ = scaleX;
        scaleY_ = scaleY;
        geometryChanged();
    }
}

void Node::setRotation(float degrees) {
    if (degrees != rotation_) {
        rotation_ = degrees;
        geometryChanged();
    }
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (ignore != ignoreAnchorPointForPosition_) {
        ignoreAnchorPointForPosition_ = ignore;
        geometryChanged();
    }
}

void Node::geometryChanged() {
    transformDirty_ = true;
    markDrawnStateChanged();
}

const AffineTransform& Node::getNodeToParentTransform() const {
    if (transformDirty_) {
        const Vec2 anchor = getAnchorPointInPoints();
        const Vec2 origin = ignoreAnchorPointForPosition_ ? position_ + anchor : position_;
        AffineTransform t = AffineTransform::translation(origin.x, origin.y);
        if (rotation_ != 0) {
            t = t * AffineTransform::rotation(rotation_);
        }
        t = t * AffineTransform::scaling(scaleX_, scaleY_) *
            AffineTransform::translation(-anchor.x, -anchor.y);
        transform_ = t;
        transformDirty_ = false;
    }
    return transform_;
}

AffineTransform Node::getParentToNodeTransform() const {
    return getNodeToParentTransform().inverse();
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = parent_; p != nullptr; p = p->parent_) {
        t = p->getNodeToParentTransform() * t;
    }
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().inverse();
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().apply(Rect(Vec2(), contentSize_));
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return convertToNodeSpace(touch->getLocation());
}

Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const {
    return convertToNodeSpaceAR(touch->getLocation());
}

// --- opacity and colour -----------------------------------------------------------------------

std::uint8_t Node::parentOpacityForChildren() const {
    return cascadeOpacity_ ? displayedOpacity_ : 255;
}

Color3B Node::parentColorForChildren() const {
    return cascadeColor_ ? displayedColor_ : Color3B::WHITE;
}

// Children follow only where this node cascades: elsewhere their displayed values are their own.
void Node::refreshDisplayedOpacity(std::uint8_t parentOpacity) {
    displayedOpacity_ = multiply(opacity_, parentOpacity);
    if (cascadeOpacity_) {
        for (const auto& child : children_) {
            child->refreshDisplayedOpacity(displayedOpacity_);
        }
    }
}

void Node::refreshDisplayedColor(const Color3B& parentColor) {
    displayedColor_ = multiply(color_, parentColor);
    if (cascadeColor_) {
        for (const auto& child : children_) {
            child->refreshDisplayedColor(displayedColor_);
        }
    }
}

void Node::setVisible(bool visible) {
    if (visible != visible_) {
        visible_ = visible;
        markDrawnStateChanged();
    }
}

// The displayed values follow every change of the node's own or its parent's, so an unchanged
// value leaves them as they are.
void Node::setOpacity(std::uint8_t opacity) {
    if (opacity == opacity_) {
        return;
    }
    opacity_ = opacity;
    refreshDisplayedOpacity(parent_ != nullptr ? parent_->parentOpacityForChildren() : 255);
    markDrawnStateChanged();
}

void Node::setColor(const Color3B& color) {
    if (color == color_) {
        return;
    }
    color_ = color;
    refreshDisplayedColor(parent_ != nullptr ? parent_->parentColorForChildren() : Color3B::WHITE);
    markDrawnStateChanged();
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (enabled == cascadeOpacity_) {
        return;
    }
    cascadeOpacity_ = enabled;
    for (const auto& child : children_) {
        child->refreshDisplayedOpacity(parentOpacityForChildren());
    }
    markDrawnStateChanged();
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (enabled == cascadeColor_) {
        return;
    }
    cascadeColor_ = enabled;
    for (const auto& child : children_) {
        child->refreshDisplayedColor(parentColorForChildren());
    }
    markDrawnStateChanged();
}

// --- life cycle -------------------------------------------------------------------------------

void Node::onEnter() {
    running_ = true;
    markDrawnStateChanged();
    transitionFinished_ = false;
    const std::vector<RefPtr<Node>> children = getChildren();
    for (const auto& child : children) {
        if (child->parent_ == this && !child->running_) {
            child->onEnter();
        }
    }
    resume();
}

void Node::onEnterTransitionDidFinish() {
    transitionFinished_ = true;
    const std::vector<RefPtr<Node>> children = getChildren();
    for (const auto& child : children) {
        if (child->parent_ == this) {
            child->onEnterTransitionDidFinish();
        }
    }
}

void Node::onExitTransitionDidStart() {
    const std::vector<RefPtr<Node>> children = getChildren();
    for (const auto& child : children) {
        if (child->parent_ == this) {
            child->onExitTransitionDidStart();
        }
    }
}

void Node::onExit() {
    markDrawnStateChanged();
    pause();
    running_ = false;
    const std::vector<RefPtr<Node>> children = getChildren();
    for (const auto& child : children) {
        if (child->parent_ == this && child->running_) {
            child->onExit();
        }
    }
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    const std::vector<RefPtr<Node>> children = children_;
    for (const auto& child : children) {
        child->cleanup();
    }
}

// --- drawing ----------------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (!visible_) {
        return;
    }
    const AffineTransform world = parentToWorld * getNodeToParentTransform();
    sortChildren();
    std::size_t i = 0;
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) {
        children_[i]->visit(renderer, world);
    }
    draw(renderer, world);
    for (; i < children_.size(); ++i) {
        children_[i]->visit(renderer, world);
    }
}

void Node::draw(Renderer& /*renderer*/, const AffineTransform& /*nodeToWorld*/) {}

void Node::markDrawnStateChanged() const {
    if (running_) {
        Director::getInstance()->markDrawnStateChanged();
    }
}

// --- timers and actions -----------------------------------------------------------------------

void Node::update(float /*dt*/) {}

void Node::scheduleUpdateWithPriority(int priority) {
    scheduler_->scheduleUpdate(
        [this](float dt) {
            const RefPtr<Node> keep(this);
            update(dt);
        },
        Scheduler::targetKey(this), priority, paused_);
}

void Node::unscheduleUpdate() {
    scheduler_->unscheduleUpdate(Scheduler::targetKey(this));
}

void Node::schedule(SchedulerFunc callback, float interval, unsigned int repeat, float delay,
                    const std::string& key) {
    // The node stays alive while its callback runs, even if the callback drops its last owner.
    scheduler_->schedule(
        [this, callback = std::move(callback)](float dt) {
            const RefPtr<Node> keep(this);
            callback(dt);
        },
        Scheduler::targetKey(this), interval, repeat, delay, paused_, key);
}

void Node::unschedule(const std::string& key) {
    scheduler_->unschedule(key, Scheduler::targetKey(this));
}

bool Node::isScheduled(const std::string& key) const {
    return scheduler_->isScheduled(key, Scheduler::targetKey(this));
}

void Node::unscheduleAllCallbacks() {
    scheduler_->unscheduleAllForTarget(Scheduler::targetKey(this));
}

void Node::pause() {
    paused_ = true;
    scheduler_->pauseTarget(Scheduler::targetKey(this));
    actionManager_->pauseTarget(this);
}

void Node::resume() {
    paused_ = false;
    scheduler_->resumeTarget(Scheduler::targetKey(this));
    actionManager_->resumeTarget(this);
}

Action* Node::runAction(Action* action) {
    actionManager_->addAction(action, this, paused_);
    return action;
}

void Node::stopAllActions() {
    actionManager_->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    actionManager_->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    actionManager_->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return actionManager_->getActionByTag(tag, this);
}

std::size_t Node::getNumberOfRunningActions() const {
    return actionManager_->getNumberOfRunningActionsInTarget(this);
}

}  // namespace engine2d
