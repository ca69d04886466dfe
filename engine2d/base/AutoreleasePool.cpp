#include "engine2d/base/AutoreleasePool.h"

#include <algorithm>
#include <cstddef>

#include "engine2d/base/Ref.h"

namespace engine2d {

namespace {

std::vector<AutoreleasePool*>& poolStack() {
    static thread_local std::vector<AutoreleasePool*> stack;
    return stack;
}

}  // namespace

AutoreleasePool::AutoreleasePool() {
    poolStack().push_back(this);
}

AutoreleasePool::~AutoreleasePool() {
    clear();
    auto& stack = poolStack();
    stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
}

AutoreleasePool& AutoreleasePool::current() {
    auto& stack = poolStack();
    if (stack.empty()) {
        // The bottom pool lives as long as the thread; it is created on first use.
        static thread_local AutoreleasePool bottom;
        (void)bottom;
    }
    return *stack.back();
}

void AutoreleasePool::addObject(Ref* object) {
    ++object->pendingAutoreleases_;
    objects_.push_back(object);
}

void AutoreleasePool::clear() {
    // Releasing may destroy objects whose destructors autorelease more; keep draining until empty.
    while (!objects_.empty()) {
        std::vector<Ref*> batch;
        batch.swap(objects_);
        for (Ref* object : batch) {
            --object->pendingAutoreleases_;
            object->release();
        }
    }
}

}  // namespace engine2d
