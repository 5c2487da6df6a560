// Runtime state inside a component that a copy must not share (the copy of a template starts fresh).
#pragma once

namespace td {

template <class T>
class RuntimeSlot {
 public:
  RuntimeSlot() = default;
  RuntimeSlot(const RuntimeSlot&) {}
  RuntimeSlot& operator=(const RuntimeSlot&) { return *this; }
  T value{};
};

}  // namespace td
