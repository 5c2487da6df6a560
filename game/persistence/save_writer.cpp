#include "game/persistence/save_writer.h"

#include <algorithm>
#include <utility>

namespace {
// Outcomes wait for the main thread; a disk that fails for long must not make them pile up.
constexpr std::size_t kMaxOutcomes = 64;
}  // namespace

SaveWriter::SaveWriter() : thread_([this] { run(); }) {}

SaveWriter::~SaveWriter() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void SaveWriter::submit(PendingSave save) {
  {
    std::lock_guard lock(mutex_);
    auto same = std::find_if(queue_.begin(), queue_.end(),
                             [&](const PendingSave& waiting) { return waiting.path == save.path; });
    if (same != queue_.end()) {
      *same = std::move(save);
      ++counts_.replaced;
    } else {
      queue_.push_back(std::move(save));
    }
  }
  wake_.notify_one();
}

void SaveWriter::flush() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

std::vector<SaveOutcome> SaveWriter::takeOutcomes() {
  std::lock_guard lock(mutex_);
  return std::exchange(outcomes_, {});
}

SaveWriter::Counts SaveWriter::counts() const {
  std::lock_guard lock(mutex_);
  return counts_;
}

void SaveWriter::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, with nothing left to write
    PendingSave save = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    lock.unlock();
    SaveOutcome outcome = BinarySerializer::Write(save);
    lock.lock();
    busy_ = false;
    ++counts_.written;
    // A success without lines only says that failures are over; the latest such one is enough.
    if (outcome.ok && outcome.lines.empty() && !outcomes_.empty() && outcomes_.back().ok &&
        outcomes_.back().lines.empty() && outcomes_.back().path == outcome.path) {
      outcomes_.back() = std::move(outcome);
    } else if (outcomes_.size() < kMaxOutcomes) {
      outcomes_.push_back(std::move(outcome));
    } else {
      outcomes_.back() = std::move(outcome);
    }
    if (queue_.empty()) idle_.notify_all();
  }
}
