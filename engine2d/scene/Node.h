#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine2d/base/AffineTransform.h"
#include "engine2d/base/Color.h"
#include "engine2d/base/Geometry.h"
#include "engine2d/base/RefPtr.h"
#include "engine2d/time/Scheduler.h"

namespace engine2d {

class Action;
class ActionManager;
class EventDispatcher;
class Renderer;
class Touch;

// An element of the scene graph. Its position is where its anchor point sits in the parent; it
// is scaled and rotated (clockwise, degrees) about that anchor. Children are drawn in ascending
// z-order, those below 0 behind their parent, equal z in the order they were added. A node
// takes part in the frame only while it is running, i.e. inside the running scene; until then
// (and after it leaves) its timers and actions stand still.
class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    static Node* create();
    ~Node() override;

    // Children. Adding retains the child; removing with clean-up also stops its actions and
    // timers and those of its descendants.
    virtual void addChild(Node* child, int localZOrder, int tag, const std::string& name);
    void addChild(Node* child) { addChild(child, child->localZOrder_, child->tag_, child->name_); }
    void addChild(Node* child, int localZOrder) {
        addChild(child, localZOrder, child->tag_, child->name_);
    }
    void addChild(Node* child, int localZOrder, int tag) {
        addChild(child, localZOrder, tag, child->name_);
    }
    void addChild(Node* child, int localZOrder, const std::string& name) {
        addChild(child, localZOrder, child->tag_, name);
    }
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    virtual void reorderChild(Node* child, int localZOrder);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // In drawing order.
    const std::vector<RefPtr<Node>>& getChildren() const;
    std::size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }

    void setLocalZOrder(int localZOrder);
    int getLocalZOrder() const { return localZOrder_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }

    // Geometry.
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    Vec2 getAnchorPointInPoints() const;
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }
    virtual void setScale(float scale) { setScale(scale, scale); }
    virtual void setScale(float scaleX, float scaleY);
    void setScaleX(float scaleX) { setScale(scaleX, scaleY_); }
    void setScaleY(float scaleY) { setScale(scaleX_, scaleY); }
    // The x scale; meant for nodes scaled evenly.
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }
    // Layers and scenes: the position is the lower-left corner, whatever the anchor.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorPointForPosition_; }

    // The content rectangle in the parent's coordinates.
    Rect getBoundingBox() const;
    const AffineTransform& getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The same, relative to the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;

    // Look. The displayed opacity and colour are the node's own, multiplied by its parent's
    // displayed ones when the parent cascades them (off by default).
    virtual void setVisible(bool visible);
    bool isVisible() const { return visible_; }
    virtual void setOpacity(std::uint8_t opacity);
    std::uint8_t getOpacity() const { return opacity_; }
    std::uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return color_; }
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return cascadeColor_; }

    // Life cycle, called by the director and by adding and removing running nodes. Overrides
    // call the base. With a transition: onEnter when it starts, onEnterTransitionDidFinish when
    // it ends; the leaving scene gets onExitTransitionDidStart when it starts, onExit when it ends.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops the actions and timers of this node and of all its descendants.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // Drawing. visit() walks the subtree in drawing order and calls draw() with the node-to-
    // design-space transform of each visible node; draw() of a plain node draws nothing.
    virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld);
    virtual void draw(Renderer& renderer, const AffineTransform& nodeToWorld);

    // Timers. Callbacks get the seconds since their last call (see Scheduler for long frames).
    virtual void update(float dt);
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    template <class T>
    void schedule(void (T::*selector)(float), float interval = 0,
                  unsigned int repeat = Scheduler::REPEAT_FOREVER, float delay = 0) {
        scheduler_->schedule(selector, static_cast<T*>(this), interval, repeat, delay, paused_);
    }
    template <class T>
    void scheduleOnce(void (T::*selector)(float), float delay) {
        schedule(selector, 0, 0, delay);
    }
    template <class T>
    void unschedule(void (T::*selector)(float)) {
        scheduler_->unschedule(selector, static_cast<T*>(this));
    }
    template <class T>
    bool isScheduled(void (T::*selector)(float)) const {
        return scheduler_->isScheduled(selector, static_cast<T*>(const_cast<Node*>(this)));
    }
    void schedule(SchedulerFunc callback, float interval, unsigned int repeat, float delay,
                  const std::string& key);
    void schedule(SchedulerFunc callback, float interval, const std::string& key) {
        schedule(std::move(callback), interval, Scheduler::REPEAT_FOREVER, 0, key);
    }
    void scheduleOnce(SchedulerFunc callback, float delay, const std::string& key) {
        schedule(std::move(callback), 0, 0, delay, key);
    }
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();

    // Stops (pause) or restarts (resume) the node's timers and actions; the children go on.
    // New timers and actions of a paused node start paused.
    virtual void pause();
    virtual void resume();
    bool isPaused() const { return paused_; }

    // Actions.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    Scheduler* getScheduler() const { return scheduler_; }
    ActionManager* getActionManager() const { return actionManager_; }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_; }

protected:
    Node();
    virtual bool init() { return true; }
    // For what a subclass draws from its own fields: the next frame looks different. Only nodes
    // on screen (running) count; one that enters or leaves the screen counts by itself.
    void markDrawnStateChanged() const;

private:
    friend class EventDispatcher;

    void sortChildren() const;
    void geometryChanged();
    void refreshDisplayedOpacity(std::uint8_t parentOpacity);
    void refreshDisplayedColor(const Color3B& parentColor);
    std::uint8_t parentOpacityForChildren() const;
    Color3B parentColorForChildren() const;
    void detachChild(Node* child, bool cleanup);

    Scheduler* scheduler_;
    ActionManager* actionManager_;
    EventDispatcher* eventDispatcher_;

    Node* parent_ = nullptr;
    mutable std::vector<RefPtr<Node>> children_;
    mutable bool childrenUnsorted_ = false;
    std::uint64_t orderOfArrival_ = 0;
    int localZOrder_ = 0;
    int tag_ = INVALID_TAG;
    std::string name_;

    Vec2 position_;
    Vec2 anchorPoint_;
    Size contentSize_;
    float scaleX_ = 1;
    float scaleY_ = 1;
    float rotation_ = 0;
    bool ignoreAnchorPointForPosition_ = false;
    mutable AffineTransform transform_;
    mutable bool transformDirty_ = true;

    bool visible_ = true;
    std::uint8_t opacity_ = 255;
    std::uint8_t displayedOpacity_ = 255;
    Color3B color_ = Color3B::WHITE;
    Color3B displayedColor_ = Color3B::WHITE;
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;

    bool running_ = false;
    bool transitionFinished_ = false;
    bool paused_ = true;

    // Drawing-order index of the last event dispatch, with the dispatch it belongs to.
    std::uint64_t eventOrderStamp_ = 0;
    std::uint32_t eventOrder_ = 0;
};

}  // namespace engine2d
