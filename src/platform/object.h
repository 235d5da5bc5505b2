#pragma once
// Base of everything a scene owns, and the weak handle that refers to it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace tg {

class Object;

namespace detail {
// Shared by the object and every handle to it; cleared when the object dies.
struct Anchor {
    Object* target = nullptr;
};
std::uint64_t next_instance_id();
}  // namespace detail

// Thrown by a call through an empty handle; the engine catches it where the call was made.
class MissingReference : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Gives everything a scene owns its unique id and the anchor its handles share.
class Object {
public:
    Object() : id_(detail::next_instance_id()), anchor_(std::make_shared<detail::Anchor>()) { anchor_->target = this; }
    virtual ~Object() { anchor_->target = nullptr; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Unique for the whole process, never reused (also across engines and relaunches).
    std::uint64_t instance_id() const { return id_; }
    const std::shared_ptr<detail::Anchor>& anchor() const { return anchor_; }

private:
    std::uint64_t id_;
    std::shared_ptr<detail::Anchor> anchor_;
};

// A weak reference: reads as empty once its target is destroyed. Calling through an empty
// handle throws MissingReference.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) {
        if (target) {
            anchor_ = target->anchor();
            id_ = target->instance_id();
        }
    }
    Handle(T& target) : Handle(&target) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Handle(const Handle<U>& other) : Handle(static_cast<T*>(other.get())) {}

    T* get() const {
        if (!anchor_ || !anchor_->target) return nullptr;
        return static_cast<T*>(static_cast<Object*>(anchor_->target)) ;
    }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return &deref(); }
    T& operator*() const { return deref(); }
    std::uint64_t id() const { return id_; }
    void reset() { anchor_.reset(); id_ = 0; }

    friend bool operator==(const Handle& a, const Handle& b) { return a.get() == b.get(); }
    friend bool operator==(const Handle& a, std::nullptr_t) { return a.get() == nullptr; }

private:
    T& deref() const {
        T* p = get();
        if (!p) throw MissingReference(id_ ? "the referenced object was destroyed" : "reference is not set");
        return *p;
    }
    std::shared_ptr<detail::Anchor> anchor_;
    std::uint64_t id_ = 0;
};

}  // namespace tg
