// Timed routines: C++20 coroutines that wait for game time or the next frame.
//
//   td::Routine Blink() { while (true) { hide(); co_await td::WaitSeconds{0.5}; show(); co_await
//   td::NextFrame{}; } } startRoutine(Blink());
#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace td {

struct WaitSeconds {
  double seconds;
};
struct NextFrame {};

class Routine {
 public:
  struct promise_type {
    enum class Wait { None, Seconds, Frame };
    Wait wait = Wait::None;
    double wakeAt = 0;        // game time
    long long fromFrame = 0;  // frame of the suspension
    double now = 0;           // set by the scheduler before each resume
    long long frame = 0;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
    std::suspend_always await_transform(WaitSeconds w) {
      wait = Wait::Seconds;
      wakeAt = now + w.seconds;
      fromFrame = frame;
      return {};
    }
    std::suspend_always await_transform(NextFrame) {
      wait = Wait::Frame;
      fromFrame = frame;
      return {};
    }
  };
  using handle_type = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(handle_type h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }
  handle_type release() { return std::exchange(h_, {}); }

 private:
  handle_type h_;
};

}  // namespace td
