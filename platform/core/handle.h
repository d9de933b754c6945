#pragma once
// Handles that read as empty once what they name has been destroyed. Every reference a
// component keeps across frames (wired fields, a registered instance, an object remembered by
// a routine) is one of these, never a raw pointer.

#include <cassert>
#include <memory>

namespace engine {

/// The liveness token that an object or component owns; handles watch it. The token is made
/// on the first watch: most objects of a loaded scene are never referenced, and a scene of
/// thousands of them should not pay an allocation each for nothing.
class Lifetime {
 public:
  Lifetime() = default;
  Lifetime(const Lifetime&) {}  // a copy is a new thing with a life of its own
  Lifetime& operator=(const Lifetime&) { return *this; }
  /// Ends the life: every handle to the owner reads as empty from now on.
  void end() {
    ended_ = true;
    token_.reset();
  }
  bool alive() const { return !ended_; }
  std::weak_ptr<char> watch() const {
    if (ended_) return {};
    if (!token_) token_ = std::make_shared<char>(0);
    return token_;
  }

 private:
  mutable std::shared_ptr<char> token_;
  bool ended_ = false;
};

/// A handle to a T that is owned elsewhere (a scene object or a component).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { reset(target); }
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
      : ptr_(other.ptr_), token_(other.token_) {}

  void reset(T* target = nullptr) {
    ptr_ = target;
    token_ = target ? target->lifetime().watch() : std::weak_ptr<char>{};
  }
  /// The target, or nullptr when none was set or it has been destroyed.
  T* get() const { return ptr_ && !token_.expired() ? ptr_ : nullptr; }
  /// The target, which must be there: test the handle (or use `get`, or a component's
  /// `wired`) where it may be empty.
  T* operator->() const {
    T* target = get();
    assert(target && "dereferenced an empty or expired Ref; test it or use get()/wired()");
    return target;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  /// True when a target was set at some point, even if it is gone now.
  bool wasSet() const { return ptr_ != nullptr; }
  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }

 private:
  template <class U>
  friend class Ref;
  T* ptr_ = nullptr;
  std::weak_ptr<char> token_;
};

class GameObject;
using ObjectRef = Ref<GameObject>;

}  // namespace engine
