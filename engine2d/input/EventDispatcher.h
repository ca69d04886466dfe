#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "engine2d/base/Geometry.h"
#include "engine2d/base/RefPtr.h"
#include "engine2d/input/Event.h"
#include "engine2d/input/EventListener.h"
#include "engine2d/input/Touch.h"

namespace engine2d {

class Node;

// Delivers touches and keys to listeners in the scene's drawing order, the node drawn on top
// first. Listeners may be added, removed or switched from inside a callback: removal and
// switching take effect at once, additions from the next event on.
class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Retains the listener until it is removed or its node is destroyed.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(const Node* node);
    void removeAllEventListeners();
    std::size_t getListenerCount() const;

    // While disabled (during scene transitions) input is dropped.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // The trees whose drawing order ranks the listeners: the running scene, and the one drawn
    // over it (the director's notification node), whose listeners hear first.
    void setSceneRoot(Node* root) { root_ = root; }
    void setOverlayRoot(Node* root) { overlayRoot_ = root; }

    // A finger `id` at `location` in design coordinates. A touch that begins is offered to the
    // one-by-one listeners until one claims and swallows it; what is not swallowed goes to the
    // all-at-once listeners. Moves and the end go to the listeners that claimed the touch.
    void dispatchTouch(EventTouch::EventCode code, int id, const Vec2& location);
    void dispatchKey(KeyCode key, bool pressed);
    // Touches that have begun and not yet ended.
    std::size_t getActiveTouchCount() const { return touches_.size(); }

private:
    std::vector<RefPtr<EventListener>> rankedListeners();
    void rankNodes(Node* node, std::uint32_t& order);
    bool hears(const EventListener& listener) const;
    void offerToOneByOne(const std::vector<RefPtr<EventListener>>& ranked, EventTouch& event,
                         Touch* touch, bool& swallowed);
    void offerToAllAtOnce(const std::vector<RefPtr<EventListener>>& ranked, EventTouch& event);
    void finishDispatch();
    static void dropAllClaims(EventListener& listener);

    std::vector<RefPtr<EventListener>> listeners_;
    std::vector<RefPtr<EventListener>> added_;
    std::map<int, RefPtr<Touch>> touches_;
    Node* root_ = nullptr;
    Node* overlayRoot_ = nullptr;
    std::uint64_t rankStamp_ = 0;
    int dispatching_ = 0;
    bool enabled_ = true;
};

}  // namespace engine2d
