// The developer log: the latest lines kept in memory (tests and the trace read them), each also handed
// with its level to the sinks (the platform's log, a log file).
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace td {

enum class LogLevel { Info, Warning, Error };

/// "info", "warning", "error".
const char* logLevelName(LogLevel level);

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  /// Lines kept in memory: a long run keeps the latest, so the log never grows without end.
  static constexpr size_t kMaxLines = 10000;

  void write(std::string_view line) { write(LogLevel::Info, line); }
  void write(LogLevel level, std::string_view line);
  const std::vector<std::string>& lines() const { return lines_; }
  /// Lines written since the last call (the trace prints them per frame).
  std::vector<std::string> takeNew();
  bool contains(std::string_view text) const;
  size_t count(std::string_view line) const;
  void clear() {
    lines_.clear();
    taken_ = 0;
  }
  /// Where lines are also printed, nullptr for nowhere.
  void echoTo(std::FILE* f) { echo_ = f; }
  /// Every later line also goes to `sink`.
  void addSink(Sink sink) { sinks_.push_back(std::move(sink)); }

 private:
  std::vector<std::string> lines_;
  size_t taken_ = 0;
  std::FILE* echo_ = nullptr;
  std::vector<Sink> sinks_;
};

}  // namespace td
