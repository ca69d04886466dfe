#pragma once

namespace engine2d {

// Base of every engine object: an intrusive reference count. An object starts with one reference,
// owned by whoever created it; autorelease() hands that reference to the current autorelease pool,
// which gives it back at the end of the frame. Main thread only.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    // Deletes the object when the last reference goes. Releasing a reference that a pool still
    // holds to zero is a double release and stops a debug build.
    void release();
    Ref* autorelease();

    unsigned int getReferenceCount() const { return referenceCount_; }

protected:
    Ref() = default;

private:
    friend class AutoreleasePool;

    unsigned int referenceCount_ = 1;
    unsigned int pendingAutoreleases_ = 0;
};

}  // namespace engine2d

namespace engine2d {

// For static create() factories: the object handed to the autorelease pool when `initialised`,
// otherwise deleted, giving null.
template <class T>
T* autoreleased(T* object, bool initialised) {
    if (!initialised) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}

}  // namespace engine2d
