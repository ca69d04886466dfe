#include "gridora/ui/zt_layer.h"

#include <algorithm>
#include <utility>

#include "engine2d/input/EventDispatcher.h"

namespace gridora {

using engine2d::Color4B;
using engine2d::Event;
using engine2d::EventListenerKeyboard;
using engine2d::EventListenerTouchAllAtOnce;
using engine2d::KeyCode;
using engine2d::Node;
using engine2d::Touch;

namespace {

constexpr float REMOVAL_DELAY = 0.01f;

template <class Visit>
void forEachDescendant(Node* node, const Visit& visit) {
    if (node == nullptr) {
        return;
    }
    const std::vector<engine2d::RefPtr<Node>> children = node->getChildren();
    for (const auto& child : children) {
        visit(child.get());
        forEachDescendant(child.get(), visit);
    }
}

}  // namespace

ZtLayer* ZtLayer::create() {
    auto* layer = new ZtLayer();
    return engine2d::autoreleased(layer, layer->init());
}

ZtLayer* ZtLayer::create(const Color4B& color) {
    auto* layer = new ZtLayer();
    return engine2d::autoreleased(layer, layer->initWithColor(color));
}

ZtLayer::ZtLayer()
    : touchListener_(EventListenerTouchAllAtOnce::create()),
      keyListener_(EventListenerKeyboard::create()) {
    using Touches = std::vector<Touch*>;
    touchListener_->onTouchesBegan = [this](const Touches& t, Event* e) { onTouchesBegan(t, e); };
    touchListener_->onTouchesMoved = [this](const Touches& t, Event* e) { onTouchesMoved(t, e); };
    touchListener_->onTouchesEnded = [this](const Touches& t, Event* e) { onTouchesEnded(t, e); };
    touchListener_->onTouchesCancelled = [this](const Touches& t, Event* e) {
        onTouchesCancelled(t, e);
    };
    keyListener_->onKeyPressed = [this](KeyCode key, Event* e) { onKeyPressed(key, e); };
    keyListener_->onKeyReleased = [this](KeyCode key, Event* e) { onKeyReleased(key, e); };
}

ZtLayer::~ZtLayer() {
    // The links to child layers and to the parent layer are not owning: cut them on both sides
    // so neither end is left pointing at a destroyed layer.
    auto orphan = [this](ZtLayer* layer) {
        if (layer->parentLayer_ == this) {
            layer->parentLayer_ = nullptr;
            layer->parentLayerDestroyed_ = true;
        }
    };
    for (const Entry& entry : childLayers_) {
        orphan(entry.layer);
    }
    for (const auto& layer : pendingRemovals_) {
        orphan(layer.get());
    }
    if (parentLayer_ != nullptr) {
        parentLayer_->forgetChildLayer(this);
    }
    getEventDispatcher()->removeEventListener(touchListener_.get());
    getEventDispatcher()->removeEventListener(keyListener_.get());
}

bool ZtLayer::init() {
    if (!LayerColor::init()) {
        return false;
    }
    setInputEnabled(true);
    return true;
}

bool ZtLayer::initWithColor(const Color4B& color) {
    if (!LayerColor::initWithColor(color)) {
        return false;
    }
    setInputEnabled(true);
    return true;
}

void ZtLayer::setInputEnabled(bool enabled) {
    setTouchEnabled(enabled);
    setKeyEnabled(enabled);
}

// --- life cycle -------------------------------------------------------------------------------

void ZtLayer::onEnter() {
    LayerColor::onEnter();
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_.get(), this);
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keyListener_.get(), this);
    active_ = true;
}

void ZtLayer::onEnterTransitionDidFinish() {
    LayerColor::onEnterTransitionDidFinish();
    active_ = true;
}

void ZtLayer::onExitTransitionDidStart() {
    active_ = false;
    LayerColor::onExitTransitionDidStart();
}

void ZtLayer::onExit() {
    getEventDispatcher()->removeEventListener(touchListener_.get());
    getEventDispatcher()->removeEventListener(keyListener_.get());
    LayerColor::onExit();
    active_ = false;
}

// --- the layer stack --------------------------------------------------------------------------

bool ZtLayer::addLayer(ZtLayer* layer, bool modal, int zOrder) {
    layer->parentLayer_ = this;
    if (modal) {
        for (const Entry& entry : childLayers_) {
            entry.layer->setInputEnabled(false);
        }
        setInputEnabled(false);
    }
    childLayers_.push_back({layer, modal, zOrder});
    addChild(layer, zOrder);
    return true;
}

bool ZtLayer::removeLayer(ZtLayer* layer) {
    if (childLayers_.empty()) {
        return false;
    }
    std::vector<Entry> removed;
    std::erase_if(childLayers_, [&](const Entry& entry) {
        if (entry.layer != layer) {
            return false;
        }
        removed.push_back(entry);
        return true;
    });
    for (const Entry& entry : removed) {
        if (entry.layer->parentLayer_ == this) {
            entry.layer->parentLayer_ = nullptr;
        }
        removeChild(entry.layer, true);
    }
    bool carry = true;
    for (auto it = childLayers_.rbegin(); it != childLayers_.rend(); ++it) {
        it->layer->setInputEnabled(carry);
        carry = !it->modal;
    }
    setInputEnabled(carry);
    return true;
}

bool ZtLayer::removeLayerLater(ZtLayer* layer) {
    pendingRemovals_.emplace_back(layer);
    scheduleOnce(&ZtLayer::removePendingLayers, REMOVAL_DELAY);
    return true;
}

void ZtLayer::removePendingLayers(float /*dt*/) {
    unschedule(&ZtLayer::removePendingLayers);
    // Removing a layer may queue another (a popup's dismiss callback): that one waits for the
    // next tick.
    const auto pending = std::exchange(pendingRemovals_, {});
    for (const auto& layer : pending) {
        removeLayer(layer.get());
    }
}

bool ZtLayer::isUpLayerExistAndModal() const {
    return std::any_of(childLayers_.begin(), childLayers_.end(),
                       [](const Entry& entry) { return entry.modal; });
}

void ZtLayer::forgetChildLayer(const ZtLayer* layer) {
    std::erase_if(childLayers_, [layer](const Entry& entry) { return entry.layer == layer; });
}

// --- input handlers, for subclasses -----------------------------------------------------------

void ZtLayer::onTouchesBegan(const std::vector<Touch*>& /*touches*/, Event* /*event*/) {}
void ZtLayer::onTouchesMoved(const std::vector<Touch*>& /*touches*/, Event* /*event*/) {}
void ZtLayer::onTouchesEnded(const std::vector<Touch*>& /*touches*/, Event* /*event*/) {}
void ZtLayer::onTouchesCancelled(const std::vector<Touch*>& /*touches*/, Event* /*event*/) {}
void ZtLayer::onKeyPressed(KeyCode /*key*/, Event* /*event*/) {}
void ZtLayer::onKeyReleased(KeyCode /*key*/, Event* /*event*/) {}

// --- node helpers -----------------------------------------------------------------------------

void childAllPauseActionScheduler(Node* node) {
    forEachDescendant(node, [](Node* descendant) { descendant->pause(); });
}

void childAllResumeActionScheduler(Node* node) {
    forEachDescendant(node, [](Node* descendant) { descendant->resume(); });
}

}  // namespace gridora
