// A component setting that reads like a plain value and, when assigned, tells its component at once.
#pragma once

namespace td {

template <class T, class Owner, void (Owner::*Apply)(T)>
class Setting {
 public:
  Setting(Owner& owner, T value) : owner_(&owner), value_(value) {}
  Setting(const Setting&) = delete;  // the owner's copy makes its own, bound to the copy
  /// Takes over the other one's value, not its owner.
  Setting& operator=(const Setting& o) { return *this = o.get(); }

  operator T() const { return value_; }
  T get() const { return value_; }
  Setting& operator=(T v) {
    (owner_->*Apply)(v);
    return *this;
  }

 private:
  friend Owner;
  Owner* owner_;
  T value_;
};

}  // namespace td
