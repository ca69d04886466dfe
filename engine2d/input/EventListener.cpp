#include "engine2d/input/EventListener.h"

#include <algorithm>

namespace engine2d {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return autoreleased(new EventListenerTouchOneByOne(), true);
}

bool EventListenerTouchOneByOne::claims(const Touch* touch) const {
    return std::any_of(claimed_.begin(), claimed_.end(),
                       [touch](const RefPtr<Touch>& t) { return t.get() == touch; });
}

void EventListenerTouchOneByOne::dropClaim(const Touch* touch) {
    std::erase_if(claimed_, [touch](const RefPtr<Touch>& t) { return t.get() == touch; });
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    return autoreleased(new EventListenerTouchAllAtOnce(), true);
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    return autoreleased(new EventListenerKeyboard(), true);
}

}  // namespace engine2d
