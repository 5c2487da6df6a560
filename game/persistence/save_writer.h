// SaveWriter: writes saves on a thread of its own, so that flushing them to the device never holds up
// a frame. A save that is still waiting when a newer one of the same file comes is replaced by it:
// only the newest counts.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "game/persistence/binary_serializer.h"

class SaveWriter {
 public:
  SaveWriter();
  /// Writes what is waiting, then stops.
  ~SaveWriter();
  SaveWriter(const SaveWriter&) = delete;
  SaveWriter& operator=(const SaveWriter&) = delete;

  /// Queues the save and returns at once.
  void submit(PendingSave save);
  /// Returns once every save queued before the call has been written, or has failed.
  void flush();
  /// What the writes came to since the last call, in order, for the main thread to report.
  std::vector<SaveOutcome> takeOutcomes();

  struct Counts {
    std::uint64_t written = 0;   // writes done (failed ones too)
    std::uint64_t replaced = 0;  // saves that a newer one replaced before they were written
  };
  Counts counts() const;

 private:
  void run();

  mutable std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<PendingSave> queue_;
  std::vector<SaveOutcome> outcomes_;
  bool busy_ = false;
  bool stop_ = false;
  Counts counts_;
  std::thread thread_;  // last: starts once everything above exists
};
