/*
 * Keeps recent lines in one list and passes each new line on to the echo file and the sinks.
 * taken_ is an index into that list, so trimming has to move it along.
 */
#include "platform/core/log.h"

#include <algorithm>

namespace td {

const char* logLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
    case LogLevel::Info:
      break;
  }
  return "info";
}

void Log::write(LogLevel level, std::string_view line) {
  // The oldest half goes in one step, so each line costs its move once on average.
  if (lines_.size() >= kMaxLines) {
    const size_t drop = lines_.size() - kMaxLines / 2;
    lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(drop));
    taken_ = taken_ > drop ? taken_ - drop : 0;
  }
  lines_.emplace_back(line);
  if (echo_) std::fprintf(echo_, "%.*s\n", static_cast<int>(line.size()), line.data());
  for (const Sink& s : sinks_) s(level, line);
}

std::vector<std::string> Log::takeNew() {
  std::vector<std::string> out(lines_.begin() + static_cast<std::ptrdiff_t>(taken_), lines_.end());
  taken_ = lines_.size();
  return out;
}

bool Log::contains(std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// Counts whole equal lines, while contains() also finds text inside a line.
size_t Log::count(std::string_view line) const {
  return static_cast<size_t>(std::count(lines_.begin(), lines_.end(), line));
}

}  // namespace td
