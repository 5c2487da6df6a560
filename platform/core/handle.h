// Handles to scene objects and components that read as empty once their target is destroyed.
//
// Every tracked thing owns a small life block; a handle keeps the block (not the target) alive and
// checks its flag on every read. Single-threaded by design, so the count is a plain integer.
#pragma once

#include <cstdint>
#include <type_traits>

namespace td {

struct LifeBlock {
  uint32_t refs = 1;
  bool alive = true;
};

/// Base of everything a handle can point to. Copies get a life of their own.
class Tracked {
 public:
  Tracked() : life_(new LifeBlock) {}
  Tracked(const Tracked&) : life_(new LifeBlock) {}
  Tracked& operator=(const Tracked&) { return *this; }
  virtual ~Tracked() {
    life_->alive = false;  // handles that outlive the target (or its world) read empty
    release(life_);
  }

  /// False once the target has been destroyed (it may still be in memory until the frame ends).
  bool alive() const { return life_->alive; }
  LifeBlock* lifeBlock() const { return life_; }

 protected:
  void markDead() { life_->alive = false; }

 private:
  template <class T>
  friend class Handle;
  static void release(LifeBlock* b) {
    if (--b->refs == 0) delete b;
  }
  LifeBlock* life_;
};

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* p) { reset(p); }
  Handle(const Handle& o) : p_(o.p_), b_(o.b_) { retain(); }
  Handle(Handle&& o) noexcept : p_(o.p_), b_(o.b_) {
    o.p_ = nullptr;
    o.b_ = nullptr;
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Handle(const Handle<U>& o) : p_(o.raw()), b_(o.block()) {
    retain();
  }
  ~Handle() { drop(); }

  Handle& operator=(const Handle& o) {
    if (this != &o) {
      Handle tmp(o);
      swap(tmp);
    }
    return *this;
  }
  Handle& operator=(Handle&& o) noexcept {
    swap(o);
    return *this;
  }
  Handle& operator=(T* p) {
    reset(p);
    return *this;
  }

  void reset(T* p = nullptr) {
    drop();
    p_ = p;
    b_ = p ? static_cast<const Tracked*>(p)->lifeBlock() : nullptr;
    retain();
  }

  /// The target, or nullptr when empty or destroyed.
  T* get() const { return (b_ && b_->alive) ? p_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Handle& o) const { return get() == o.get(); }
  bool operator==(const T* o) const { return get() == o; }

  // For casts and remapping only: the pointer regardless of life.
  T* raw() const { return p_; }
  LifeBlock* block() const { return b_; }

 private:
  void retain() {
    if (b_) ++b_->refs;
  }
  void drop() {
    if (b_ && --b_->refs == 0) delete b_;
    p_ = nullptr;
    b_ = nullptr;
  }
  void swap(Handle& o) noexcept {
    std::swap(p_, o.p_);
    std::swap(b_, o.b_);
  }
  T* p_ = nullptr;
  LifeBlock* b_ = nullptr;
};

}  // namespace td
