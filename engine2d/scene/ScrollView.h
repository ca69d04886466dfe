#pragma once

#include "engine2d/base/RefPtr.h"
#include "engine2d/scene/Node.h"

namespace engine2d {

// A vertical window of `viewSize` onto an inner container that the finger drags up and down. It
// keeps scrolling a little after a flick, stretches beyond the ends and springs back when bounce
// is on, and shows a scroll bar while the content is taller than the window. The content offset
// is the container's position: viewSize.height - container height shows the top.
class ScrollView : public Node {
public:
    static ScrollView* create(const Size& viewSize);
    ~ScrollView() override;

    // Children go into the inner container.
    void addChild(Node* child, int localZOrder, int tag, const std::string& name) override;
    using Node::addChild;
    Node* getInnerContainer() const { return container_.get(); }
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    void setViewSize(const Size& size) { setContentSize(size); }
    const Size& getViewSize() const { return getContentSize(); }

    // Within the scroll range unless bounce is on and the finger is pulling.
    void setContentOffset(const Vec2& offset);
    Vec2 getContentOffset() const;
    // The offsets that show the top and the bottom of the content.
    float getTopOffsetY() const;
    float getBottomOffsetY() const;
    void jumpToTop() { setContentOffset(Vec2(0, getTopOffsetY())); }

    void setBounceEnabled(bool enabled) { bounce_ = enabled; }
    bool isBounceEnabled() const { return bounce_; }
    void setScrollBarEnabled(bool enabled) {
        barEnabled_ = enabled;
        markDrawnStateChanged();
    }
    void setScrollBarWidth(float width) {
        barWidth_ = width;
        markDrawnStateChanged();
    }
    void setScrollBarPositionFromCorner(const Vec2& offset) {
        barCorner_ = offset;
        markDrawnStateChanged();
    }
    void setScrollBarColor(const Color3B& color) {
        barColor_ = color;
        markDrawnStateChanged();
    }
    // The bar in the view's coordinates; empty when none is shown.
    Rect getScrollBarRect() const;
    bool isDragging() const { return dragging_; }

    void update(float dt) override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

private:
    ScrollView() = default;
    bool initWithViewSize(const Size& viewSize);
    bool onTouchBegan(const Vec2& location);
    void onTouchMoved(float dy);
    void onTouchEnded();
    float clampedY(float y) const;

    RefPtr<Node> container_;
    bool bounce_ = false;
    bool barEnabled_ = true;
    float barWidth_ = 4;
    Vec2 barCorner_{2, 2};
    Color3B barColor_ = Color3B::WHITE;

    bool dragging_ = false;
    float pendingDrag_ = 0;  // moved since the last frame
    float velocity_ = 0;     // points per second, after the finger lifts
};

}  // namespace engine2d
