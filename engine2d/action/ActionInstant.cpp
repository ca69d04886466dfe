#include "engine2d/action/ActionInstant.h"

#include "engine2d/base/RefPtr.h"
#include "engine2d/scene/Node.h"

namespace engine2d {

CallFunc* CallFunc::create(std::function<void()> fn) {
    return autoreleased(new CallFunc(std::move(fn)), true);
}

void CallFunc::update(float /*t*/) {
    if (fn_) {
        // The function may drop the last reference to this action.
        const RefPtr<CallFunc> keep(this);
        fn_();
    }
}

RemoveSelf* RemoveSelf::create() {
    return autoreleased(new RemoveSelf(), true);
}

void RemoveSelf::update(float /*t*/) {
    if (target_ != nullptr) {
        target_->removeFromParentAndCleanup(true);
    }
}

}  // namespace engine2d
