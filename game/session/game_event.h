// GameEvent: something that happens in the game, told to whoever subscribed, at the moment it happens.
// A subscription ends when its token goes; handlers may subscribe, unsubscribe or drop tokens while the
// event is being told, and a handler dropped during the telling is not called.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class Subscription {
 public:
  Subscription() = default;
  Subscription(Subscription&&) noexcept = default;
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      reset();
      cancel_ = std::move(o.cancel_);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { reset(); }

  /// Ends the subscription now; nothing happens when it has already ended or its event is gone.
  void reset() {
    if (cancel_) std::exchange(cancel_, {})();
  }
  explicit operator bool() const { return static_cast<bool>(cancel_); }

 private:
  template <class...>
  friend class GameEvent;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  std::function<void()> cancel_;
};

template <class... Args>
class GameEvent {
 public:
  using Handler = std::function<void(Args...)>;

  GameEvent() = default;
  GameEvent(const GameEvent&) = delete;
  GameEvent& operator=(const GameEvent&) = delete;

  /// `handler` hears every later telling for as long as the returned token lives.
  [[nodiscard]] Subscription subscribe(Handler handler) {
    const uint64_t id = state_->nextId++;
    state_->handlers.emplace_back(id, std::move(handler));
    std::weak_ptr<State> weak = state_;
    return Subscription([weak, id] {
      if (auto s = weak.lock()) std::erase_if(s->handlers, [id](const auto& h) { return h.first == id; });
    });
  }

  /// Tells every subscriber, in the order they subscribed.
  void emit(Args... args) {
    // A copy of the ids, since handlers may change the list; each is looked up again before its call.
    std::vector<uint64_t> ids;
    ids.reserve(state_->handlers.size());
    for (const auto& h : state_->handlers) ids.push_back(h.first);
    std::shared_ptr<State> keep = state_;
    for (uint64_t id : ids) {
      Handler call;
      for (const auto& h : keep->handlers)
        if (h.first == id) call = h.second;
      if (call) call(args...);
    }
  }

  std::size_t subscriberCount() const { return state_->handlers.size(); }

 private:
  struct State {
    uint64_t nextId = 0;
    std::vector<std::pair<uint64_t, Handler>> handlers;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};
