#include "engine2d/scene/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine2d/input/EventDispatcher.h"
#include "engine2d/input/EventListener.h"
#include "engine2d/input/Touch.h"
#include "engine2d/render/Renderer.h"

namespace engine2d {

namespace {

// A flick loses 95 % of its speed per second; below the last value it stops.
constexpr float kDecelerationPerSecond = 0.05f;
constexpr float kStopSpeed = 5.0f;
// Pulled beyond an end, the content follows the finger at half speed and springs back at this
// rate (the share of the distance closed per second, as a time constant).
constexpr float kPullResistance = 0.5f;
constexpr float kSpringRate = 12.0f;

}  // namespace

ScrollView* ScrollView::create(const Size& viewSize) {
    auto* view = new ScrollView();
    return autoreleased(view, view->initWithViewSize(viewSize));
}

ScrollView::~ScrollView() = default;

bool ScrollView::initWithViewSize(const Size& viewSize) {
    setContentSize(viewSize);
    container_ = Node::create();
    Node::addChild(container_.get(), 0, INVALID_TAG, "");
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch* touch, Event*) {
        return onTouchBegan(touch->getLocation());
    };
    listener->onTouchMoved = [this](Touch* touch, Event*) { onTouchMoved(touch->getDelta().y); };
    listener->onTouchEnded = [this](Touch*, Event*) { onTouchEnded(); };
    listener->onTouchCancelled = [this](Touch*, Event*) { onTouchEnded(); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    scheduleUpdate();
    return true;
}

void ScrollView::addChild(Node* child, int localZOrder, int tag, const std::string& name) {
    container_->addChild(child, localZOrder, tag, name);
}

void ScrollView::setInnerContainerSize(const Size& size) {
    container_->setContentSize(size);
    setContentOffset(getContentOffset());
}

const Size& ScrollView::getInnerContainerSize() const {
    return container_->getContentSize();
}

float ScrollView::getTopOffsetY() const {
    return getContentSize().height - container_->getContentSize().height;
}

float ScrollView::getBottomOffsetY() const {
    return std::max(getTopOffsetY(), 0.0f);
}

float ScrollView::clampedY(float y) const {
    return std::clamp(y, getTopOffsetY(), getBottomOffsetY());
}

void ScrollView::setContentOffset(const Vec2& offset) {
    container_->setPosition(Vec2(0, clampedY(offset.y)));
}

Vec2 ScrollView::getContentOffset() const {
    return container_->getPosition();
}

bool ScrollView::onTouchBegan(const Vec2& location) {
    for (const Node* n = this; n != nullptr; n = n->getParent()) {
        if (!n->isVisible()) {
            return false;
        }
    }
    if (!Rect(Vec2(), getContentSize()).containsPoint(convertToNodeSpace(location))) {
        return false;
    }
    dragging_ = true;
    pendingDrag_ = 0;
    velocity_ = 0;
    return true;
}

void ScrollView::onTouchMoved(float dy) {
    float y = container_->getPositionY();
    float target = y + dy;
    if (target != clampedY(target)) {
        target = bounce_ ? y + dy * kPullResistance : clampedY(target);
    }
    pendingDrag_ += target - y;
    container_->setPositionY(target);
}

void ScrollView::onTouchEnded() {
    dragging_ = false;
}

void ScrollView::update(float dt) {
    if (dt <= 0) {
        return;
    }
    float y = container_->getPositionY();
    if (dragging_) {
        velocity_ = pendingDrag_ / dt;
        pendingDrag_ = 0;
        return;
    }
    float inRange = clampedY(y);
    if (y != inRange) {
        // Beyond an end after a pull: spring back.
        velocity_ = 0;
        float next = y + (inRange - y) * std::min(1.0f, dt * kSpringRate);
        container_->setPositionY(std::fabs(next - inRange) < 0.5f ? inRange : next);
        return;
    }
    if (std::fabs(velocity_) < kStopSpeed) {
        velocity_ = 0;
        return;
    }
    float next = y + velocity_ * dt;
    velocity_ *= std::pow(kDecelerationPerSecond, dt);
    if (next != clampedY(next)) {
        velocity_ = 0;
        next = bounce_ ? next : clampedY(next);
    }
    container_->setPositionY(next);
}

Rect ScrollView::getScrollBarRect() const {
    const Size& view = getContentSize();
    float contentHeight = container_->getContentSize().height;
    if (!barEnabled_ || contentHeight <= view.height || view.height <= 0) {
        return {};
    }
    float track = view.height - 2 * barCorner_.y;
    float length = std::max(track * view.height / contentHeight, 2 * barWidth_);
    float top = getTopOffsetY();
    float shown = std::clamp((container_->getPositionY() - top) / -top, 0.0f, 1.0f);
    float barTop = view.height - barCorner_.y - shown * (track - length);
    return Rect(view.width - barCorner_.x - barWidth_, barTop - length, barWidth_, length);
}

void ScrollView::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (!isVisible()) {
        return;
    }
    const AffineTransform world = parentToWorld * getNodeToParentTransform();
    renderer.pushClip(world.apply(Rect(Vec2(), getContentSize())));
    Node::visit(renderer, parentToWorld);
    Rect bar = getScrollBarRect();
    if (bar.size.height > 0) {
        QuadCommand quad;
        quad.local = bar;
        quad.transform = world;
        quad.color = Color4B(barColor_, getDisplayedOpacity());
        renderer.drawQuad(quad);
    }
    renderer.popClip();
}

}  // namespace engine2d
