#pragma once

#include <type_traits>
#include <utility>

#include "engine2d/base/Ref.h"

namespace engine2d {

// Holds one reference to a Ref-derived object for as long as it lives: what outlives a frame is
// kept in a RefPtr, so a forgotten release cannot happen. Constructing from a raw pointer retains.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}                         // NOLINT(google-explicit-constructor)
    RefPtr(T* object) : ptr_(object) { retainIt(); }  // NOLINT(google-explicit-constructor)
    RefPtr(const RefPtr& other) : ptr_(other.ptr_) { retainIt(); }
    RefPtr(RefPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RefPtr(const RefPtr<U>& other) : ptr_(other.get()) {  // NOLINT(google-explicit-constructor)
        retainIt();
    }
    ~RefPtr() { releaseIt(); }

    RefPtr& operator=(const RefPtr& other) {
        if (this != &other) {
            reset(other.ptr_);
        }
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept {
        if (this != &other) {
            releaseIt();
            ptr_ = std::exchange(other.ptr_, nullptr);
        }
        return *this;
    }
    RefPtr& operator=(T* object) {
        reset(object);
        return *this;
    }

    void reset(T* object = nullptr) {
        // Retain first: the new object may be owned only through the old one.
        if (object != nullptr) {
            object->retain();
        }
        releaseIt();
        ptr_ = object;
    }

    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }

    friend bool operator==(const RefPtr& a, const RefPtr& b) { return a.ptr_ == b.ptr_; }
    friend bool operator==(const RefPtr& a, const T* b) { return a.ptr_ == b; }
    friend bool operator==(const RefPtr& a, std::nullptr_t) { return a.ptr_ == nullptr; }

private:
    void retainIt() {
        if (ptr_ != nullptr) {
            ptr_->retain();
        }
    }
    void releaseIt() {
        if (ptr_ != nullptr) {
            std::exchange(ptr_, nullptr)->release();
        }
    }

    T* ptr_ = nullptr;
};

// The only owner of a fresh object: it takes over the reference that new gave it.
template <class T>
RefPtr<T> adoptRef(T* fresh) {
    RefPtr<T> owner(fresh);
    fresh->release();
    return owner;
}

}  // namespace engine2d
