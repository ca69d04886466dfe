#include "engine2d/input/EventListener.h"

#include <algorithm>

namespace engine2d {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return autoreleased(new EventListenerTouchOneByOne(), true);
}

bool EventListenerTouchOneByOne::claims(const Touch* touch) const {
    return std::find(claimed_.begin(), claimed_.end(), touch) != claimed_.end();
}

void EventListenerTouchOneByOne::release(const Touch* touch) {
    std::erase(claimed_, touch);
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    return autoreleased(new EventListenerTouchAllAtOnce(), true);
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    return autoreleased(new EventListenerKeyboard(), true);
}

}  // namespace engine2d
