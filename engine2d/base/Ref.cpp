#include "engine2d/base/Ref.h"

#include <cassert>

#include "engine2d/base/AutoreleasePool.h"

namespace engine2d {

Ref::~Ref() {
    // 0 after the last release, 1 when a factory drops an object whose init failed.
    assert(referenceCount_ <= 1 && "deleted while others still hold it");
}

void Ref::retain() {
    assert(referenceCount_ > 0 && "retain of a released object");
    ++referenceCount_;
}

void Ref::release() {
    assert(referenceCount_ > 0 && "release below zero");
    assert((referenceCount_ > pendingAutoreleases_) &&
           "release of a reference that an autorelease pool still holds");
    if (--referenceCount_ == 0) {
        delete this;
    }
}

Ref* Ref::autorelease() {
    AutoreleasePool::current().addObject(this);
    return this;
}

}  // namespace engine2d
