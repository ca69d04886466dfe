#pragma once

#include <vector>

#include "engine2d/base/RefPtr.h"
#include "engine2d/input/EventListener.h"
#include "engine2d/scene/Layer.h"

namespace gridora {

// The application's going to the background and coming back, forwarded to the current main layer.
class LayerListener {
public:
    virtual ~LayerListener() = default;
    virtual void onResume() = 0;
    virtual void onPause() = 0;
};

// Base of every scene layer and popup: its own touch (all at once) and key listeners, a stack of
// child layers that may be modal, and a deferred removal of child layers. A modal child switches
// the listeners of this layer and of the older child layers off; handlers ask those switches and
// the active flag before they react.
class ZtLayer : public engine2d::LayerColor, public LayerListener {
public:
    static ZtLayer* create();
    static ZtLayer* create(const engine2d::Color4B& color);
    ~ZtLayer() override;

    ZtLayer(const ZtLayer&) = delete;
    ZtLayer& operator=(const ZtLayer&) = delete;

    bool initWithColor(const engine2d::Color4B& color) override;
    void onResume() override {}
    void onPause() override {}

    // Always true.
    bool addLayer(ZtLayer* layer, bool modal, int zOrder);
    // False only when there are no child layers at all; otherwise removes every entry of `layer`
    // (none when it was never added) and recomputes the switches from the remaining entries.
    bool removeLayer(ZtLayer* layer);
    // Removes `layer` on the next tick, so a popup may close itself from its own button.
    bool removeLayerLater(ZtLayer* layer);
    bool isUpLayerExistAndModal() const;
    // The layer that added this one with addLayer, or null.
    ZtLayer* getParentLayer() const { return parentLayer_; }

    // The input switches: the enabled flags of the two listeners.
    void setTouchEnabled(bool enabled) { touchListener_->setEnabled(enabled); }
    bool isTouchEnabled() const { return touchListener_->isEnabled(); }
    void setKeyEnabled(bool enabled) { keyListener_->setEnabled(enabled); }
    bool isKeyEnabled() const { return keyListener_->isEnabled(); }
    // On from becoming visible (or the end of the entering transition) to the start of leaving.
    void setActive(bool active) { active_ = active; }
    bool isActive() const { return active_; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;

protected:
    ZtLayer();
    bool init() override;
    // The layer that added this one was destroyed first: the scene is being torn down.
    bool isParentLayerDestroyed() const { return parentLayerDestroyed_; }

    // Input handlers for subclasses; they hear only while the matching switch is on.
    virtual void onTouchesBegan(const std::vector<engine2d::Touch*>& touches,
                                engine2d::Event* event);
    virtual void onTouchesMoved(const std::vector<engine2d::Touch*>& touches,
                                engine2d::Event* event);
    virtual void onTouchesEnded(const std::vector<engine2d::Touch*>& touches,
                                engine2d::Event* event);
    virtual void onTouchesCancelled(const std::vector<engine2d::Touch*>& touches,
                                    engine2d::Event* event);
    virtual void onKeyPressed(engine2d::KeyCode key, engine2d::Event* event);
    virtual void onKeyReleased(engine2d::KeyCode key, engine2d::Event* event);

private:
    struct Entry {
        ZtLayer* layer;
        bool modal;
        int zOrder;
    };

    void setInputEnabled(bool enabled);
    void removePendingLayers(float dt);
    void forgetChildLayer(const ZtLayer* layer);

    std::vector<Entry> childLayers_;
    // Kept alive until the tick that removes them.
    std::vector<engine2d::RefPtr<ZtLayer>> pendingRemovals_;
    engine2d::RefPtr<engine2d::EventListenerTouchAllAtOnce> touchListener_;
    engine2d::RefPtr<engine2d::EventListenerKeyboard> keyListener_;
    ZtLayer* parentLayer_ = nullptr;
    bool parentLayerDestroyed_ = false;
    bool active_ = false;
};

// Pause or resume the actions and timers of every descendant of `node`, depth first; the node
// itself goes on. Null does nothing.
void childAllPauseActionScheduler(engine2d::Node* node);
void childAllResumeActionScheduler(engine2d::Node* node);

}  // namespace gridora
