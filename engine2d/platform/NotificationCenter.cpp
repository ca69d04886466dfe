#include "engine2d/platform/NotificationCenter.h"

#include <algorithm>

namespace engine2d {

namespace {

std::unique_ptr<NotificationCenter>& instanceSlot() {
    static std::unique_ptr<NotificationCenter> instance;
    return instance;
}

}  // namespace

NotificationCenter* NotificationCenter::getInstance() {
    auto& slot = instanceSlot();
    if (!slot) {
        slot = std::make_unique<NotificationCenter>();
    }
    return slot.get();
}

void NotificationCenter::destroyInstance() {
    instanceSlot().reset();
}

void NotificationCenter::addObserver(const void* target, Callback callback, const std::string& name,
                                     Ref* sender) {
    if (hasObserver(target, name)) {
        return;
    }
    observers_.push_back(
        std::make_shared<Observer>(Observer{target, name, sender, std::move(callback)}));
}

void NotificationCenter::removeObserver(const void* target, const std::string& name) {
    std::erase_if(observers_, [&](const std::shared_ptr<Observer>& o) {
        bool match = o->target == target && o->name == name;
        o->removed = o->removed || match;
        return match;
    });
}

int NotificationCenter::removeAllObservers(const void* target) {
    return static_cast<int>(std::erase_if(observers_, [&](const std::shared_ptr<Observer>& o) {
        bool match = o->target == target;
        o->removed = o->removed || match;
        return match;
    }));
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    // A copy, so that callbacks may change the list; entries removed meanwhile are skipped.
    std::vector<std::shared_ptr<Observer>> snapshot = observers_;
    for (const auto& observer : snapshot) {
        if (!observer->removed && observer->name == name &&
            (observer->sender == nullptr || observer->sender == object) && observer->callback) {
            observer->callback(object);
        }
    }
}

bool NotificationCenter::hasObserver(const void* target, const std::string& name) const {
    return std::any_of(observers_.begin(), observers_.end(),
                       [&](const auto& o) { return o->target == target && o->name == name; });
}

}  // namespace engine2d
