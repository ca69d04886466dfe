#include "engine2d/input/EventDispatcher.h"

#include <algorithm>
#include <cassert>
#include <initializer_list>

#include "engine2d/scene/Node.h"

namespace engine2d {

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() {
    removeAllEventListeners();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    assert(listener != nullptr && node != nullptr);
    assert(!listener->registered_ && "listener added twice");
    if (listener == nullptr || node == nullptr || listener->registered_) {
        return;
    }
    listener->node_ = node;
    listener->registered_ = true;
    dropAllClaims(*listener);
    if (dispatching_ > 0) {
        added_.emplace_back(listener);
    } else {
        listeners_.emplace_back(listener);
    }
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (listener == nullptr || !listener->registered_) {
        return;
    }
    listener->registered_ = false;
    listener->node_ = nullptr;
    dropAllClaims(*listener);
    if (dispatching_ == 0) {
        finishDispatch();
    }
}

void EventDispatcher::dropAllClaims(EventListener& listener) {
    if (listener.getType() == EventListener::Type::TOUCH_ONE_BY_ONE) {
        static_cast<EventListenerTouchOneByOne&>(listener).claimed_.clear();
    }
}

void EventDispatcher::removeEventListenersForTarget(const Node* node) {
    // Every node asks when it is destroyed; most have no listener.
    const auto ownedBy = [node](const RefPtr<EventListener>& l) {
        return l->registered_ && l->node_ == node;
    };
    if (std::none_of(listeners_.begin(), listeners_.end(), ownedBy) &&
        std::none_of(added_.begin(), added_.end(), ownedBy)) {
        return;
    }
    // Copies: a listener released here may be the last owner of objects holding others.
    const auto all = listeners_;
    const auto added = added_;
    for (const auto* list : {&all, &added}) {
        for (const auto& listener : *list) {
            if (listener->registered_ && listener->node_ == node) {
                removeEventListener(listener.get());
            }
        }
    }
}

void EventDispatcher::removeAllEventListeners() {
    for (const auto* list : {&listeners_, &added_}) {
        for (const auto& listener : *list) {
            listener->registered_ = false;
            listener->node_ = nullptr;
            dropAllClaims(*listener);
        }
    }
    if (dispatching_ == 0) {
        finishDispatch();
    }
}

std::size_t EventDispatcher::getListenerCount() const {
    std::size_t count = 0;
    for (const auto* list : {&listeners_, &added_}) {
        count += static_cast<std::size_t>(std::count_if(
            list->begin(), list->end(), [](const auto& l) { return l->registered_; }));
    }
    return count;
}

void EventDispatcher::finishDispatch() {
    std::vector<RefPtr<EventListener>> dropped;
    for (auto& listener : listeners_) {
        if (!listener->registered_) {
            dropped.push_back(std::move(listener));
        }
    }
    std::erase_if(listeners_, [](const auto& l) { return !l; });
    for (auto& listener : added_) {
        if (listener->registered_) {
            listeners_.push_back(std::move(listener));
        }
    }
    added_.clear();
}

void EventDispatcher::rankNodes(Node* node, std::uint32_t& order) {
    const auto& children = node->getChildren();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        rankNodes(children[i].get(), order);
    }
    node->eventOrderStamp_ = rankStamp_;
    node->eventOrder_ = order++;
    for (; i < children.size(); ++i) {
        rankNodes(children[i].get(), order);
    }
}

bool EventDispatcher::hears(const EventListener& listener) const {
    return listener.registered_ && listener.enabled_ && listener.node_ != nullptr &&
           listener.node_->isRunning() && listener.node_->eventOrderStamp_ == rankStamp_;
}

std::vector<RefPtr<EventListener>> EventDispatcher::rankedListeners() {
    ++rankStamp_;
    std::uint32_t order = 0;
    for (Node* root : {root_, overlayRoot_}) {
        if (root != nullptr) {
            rankNodes(root, order);
        }
    }
    std::vector<RefPtr<EventListener>> ranked;
    ranked.reserve(listeners_.size());
    for (const auto& listener : listeners_) {
        if (hears(*listener)) {
            ranked.push_back(listener);
        }
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return a->node_->eventOrder_ > b->node_->eventOrder_;
    });
    return ranked;
}

void EventDispatcher::offerToOneByOne(const std::vector<RefPtr<EventListener>>& ranked,
                                      EventTouch& event, Touch* touch, bool& swallowed) {
    const auto code = event.getEventCode();
    for (const auto& base : ranked) {
        if (base->getType() != EventListener::Type::TOUCH_ONE_BY_ONE || !hears(*base)) {
            continue;
        }
        auto& listener = static_cast<EventListenerTouchOneByOne&>(*base);
        // A handler may remove its own node; it stays alive until the handler returns.
        const RefPtr<Node> keep = listener.node_;
        if (code == EventTouch::EventCode::BEGAN) {
            if (!listener.onTouchBegan || !listener.onTouchBegan(touch, &event)) {
                continue;
            }
            listener.claimed_.emplace_back(touch);
        } else {
            if (!listener.claims(touch)) {
                continue;
            }
            const auto handler = code == EventTouch::EventCode::MOVED   ? listener.onTouchMoved
                                 : code == EventTouch::EventCode::ENDED ? listener.onTouchEnded
                                                                        : listener.onTouchCancelled;
            if (code != EventTouch::EventCode::MOVED) {
                listener.dropClaim(touch);
            }
            if (handler) {
                handler(touch, &event);
            }
        }
        if (listener.swallowTouches_) {
            swallowed = true;
            return;
        }
        if (event.isStopped()) {
            return;
        }
    }
}

void EventDispatcher::offerToAllAtOnce(const std::vector<RefPtr<EventListener>>& ranked,
                                       EventTouch& event) {
    for (const auto& base : ranked) {
        if (base->getType() != EventListener::Type::TOUCH_ALL_AT_ONCE || !hears(*base)) {
            continue;
        }
        auto& listener = static_cast<EventListenerTouchAllAtOnce&>(*base);
        const RefPtr<Node> keep = listener.node_;
        const auto handler =
            event.getEventCode() == EventTouch::EventCode::BEGAN   ? listener.onTouchesBegan
            : event.getEventCode() == EventTouch::EventCode::MOVED ? listener.onTouchesMoved
            : event.getEventCode() == EventTouch::EventCode::ENDED ? listener.onTouchesEnded
                                                                   : listener.onTouchesCancelled;
        if (handler) {
            handler(event.getTouches(), &event);
        }
        if (event.isStopped()) {
            return;
        }
    }
}

void EventDispatcher::dispatchTouch(EventTouch::EventCode code, int id, const Vec2& location) {
    RefPtr<Touch> touch;
    if (code == EventTouch::EventCode::BEGAN) {
        // A finger that begins again without having ended: its old touch is cancelled first.
        if (const auto it = touches_.find(id); it != touches_.end()) {
            dispatchTouch(EventTouch::EventCode::CANCELLED, id, it->second->getLocation());
        }
        touch = Touch::create(id, location);
        touches_[id] = touch;
    } else {
        const auto it = touches_.find(id);
        if (it == touches_.end()) {
            return;
        }
        touch = it->second;
        touch->moveTo(location);
    }
    const bool ends =
        code == EventTouch::EventCode::ENDED || code == EventTouch::EventCode::CANCELLED;
    if (ends) {
        touches_.erase(id);
    }
    if (enabled_) {
        ++dispatching_;
        const auto ranked = rankedListeners();
        EventTouch event(code, {touch.get()});
        bool swallowed = false;
        offerToOneByOne(ranked, event, touch.get(), swallowed);
        if (!swallowed && !event.isStopped()) {
            offerToAllAtOnce(ranked, event);
        }
        --dispatching_;
    }
    if (ends) {
        // No listener keeps a finished touch: not one switched off since it began, nor one that
        // heard nothing because input was off.
        for (const auto* list : {&listeners_, &added_}) {
            for (const auto& listener : *list) {
                if (listener->getType() == EventListener::Type::TOUCH_ONE_BY_ONE) {
                    static_cast<EventListenerTouchOneByOne&>(*listener).dropClaim(touch.get());
                }
            }
        }
    }
    if (dispatching_ == 0) {
        finishDispatch();
    }
}

void EventDispatcher::dispatchKey(KeyCode key, bool pressed) {
    if (!enabled_) {
        return;
    }
    ++dispatching_;
    const auto ranked = rankedListeners();
    EventKeyboard event(key, pressed);
    for (const auto& base : ranked) {
        if (base->getType() != EventListener::Type::KEYBOARD || !hears(*base)) {
            continue;
        }
        auto& listener = static_cast<EventListenerKeyboard&>(*base);
        const RefPtr<Node> keep = listener.node_;
        const auto handler = pressed ? listener.onKeyPressed : listener.onKeyReleased;
        if (handler) {
            handler(key, &event);
        }
        if (event.isStopped()) {
            break;
        }
    }
    if (--dispatching_ == 0) {
        finishDispatch();
    }
}

}  // namespace engine2d
