// Intrusive reference counting for the engine's shared objects.
//
// An Object carries a plain (non-atomic) count that starts at zero; the engine
// is single-threaded. ObjectRef<T> handles add and drop references; the release
// that brings the count back to zero calls the virtual destroy(), which by
// default deletes the object. An object that no handle ever takes is never
// destroyed by the counting machinery and belongs to whoever created it.
#pragma once

#include <cstdint>
#include <utility>

namespace base {

class Object {
public:
    Object() = default;
    Object(const Object&) : refCount_(0) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() = default;

    // Called when the last reference is dropped; deletes the object by default.
    virtual void destroy() { delete this; }

    void addReference() { ++refCount_; }
    // Pre: the caller holds a reference. Post: the object may be gone.
    void dropReference() {
        if (--refCount_ == 0) destroy();
    }
    int32_t getReferenceCount() const { return refCount_; }

private:
    int32_t refCount_ = 0;
};

template <typename T>
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(T* p) : ptr_(p) { take(); }
    ObjectRef(const ObjectRef& other) : ptr_(other.ptr_) { take(); }
    ObjectRef(ObjectRef&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    template <typename U>
    ObjectRef(const ObjectRef<U>& other) : ptr_(other.get()) {
        take();
    }
    ~ObjectRef() { release(); }

    // Takes the new reference before dropping the old one, so that assigning a
    // handle to itself (or to one on the same object) never destroys it.
    ObjectRef& operator=(const ObjectRef& other) {
        T* old = ptr_;
        if (other.ptr_) other.ptr_->addReference();
        ptr_ = other.ptr_;
        if (old) old->dropReference();
        return *this;
    }
    ObjectRef& operator=(ObjectRef&& other) noexcept {
        if (this != &other) {
            T* old = std::exchange(ptr_, std::exchange(other.ptr_, nullptr));
            if (old) old->dropReference();
        }
        return *this;
    }
    ObjectRef& operator=(T* p) { return *this = ObjectRef(p); }

    void reset() {
        T* old = std::exchange(ptr_, nullptr);
        if (old) old->dropReference();
    }

    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    bool operator==(const ObjectRef& o) const { return ptr_ == o.ptr_; }
    bool operator==(const T* p) const { return ptr_ == p; }

private:
    void take() {
        if (ptr_) ptr_->addReference();
    }
    void release() { reset(); }

    T* ptr_ = nullptr;
};

}  // namespace base
