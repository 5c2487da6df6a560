// The log file in the data folder, so that a player's report can carry what happened. It is rotated
// rather than grown for ever: past its size limit the file becomes the one older copy and a new file
// starts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace td {

class LogFile {
 public:
  static constexpr const char* kFileName = "tugdoll.log";
  static constexpr const char* kOlderFileName = "tugdoll.log.1";
  static constexpr std::uintmax_t kMaxBytes = 512 * 1024;

  /// Appends to `folder`/tugdoll.log (making the folder); `error()` says why when it cannot.
  explicit LogFile(std::filesystem::path folder, std::uintmax_t maxBytes = kMaxBytes);
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  /// One line with the time and the level; written through at once, so a crash keeps it.
  void write(std::string_view level, std::string_view line);

 private:
  void open();
  void rotate();
  std::filesystem::path folder_;
  std::uintmax_t maxBytes_;
  std::ofstream out_;
  std::uintmax_t bytes_ = 0;
  std::string error_;
};

}  // namespace td
