/*
 * Appends time-stamped records to a log file and moves it to an older name when it gets too large.
 * `bytes_` follows the current file's size: the constructor takes it from disk, write() adds to it
 * and rotate() zeroes it. Failures to make the folder or open the file go into `error_`.
 */
#include "platform/storage/log_file.h"

#include <cstdio>
#include <ctime>

namespace td {

LogFile::LogFile(std::filesystem::path folder, std::uintmax_t maxBytes)
    : folder_(std::move(folder)), maxBytes_(maxBytes) {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec) {
    error_ = "cannot make the folder " + folder_.string() + ": " + ec.message();
    return;
  }
  const auto size = std::filesystem::file_size(folder_ / kFileName, ec);
  bytes_ = ec ? 0 : size;
  if (bytes_ >= maxBytes_) rotate();
  open();
}

void LogFile::open() {
  out_.open(folder_ / kFileName, std::ios::binary | std::ios::app);
  if (!out_) error_ = "cannot open " + (folder_ / kFileName).string() + " for writing";
}

void LogFile::rotate() {
  // Opening a stream that is still open fails, so it is closed before open() runs again.
  out_.close();
  std::error_code ec;
  // The older copy goes, so the two files never hold more than twice the limit.
  std::filesystem::rename(folder_ / kFileName, folder_ / kOlderFileName, ec);
  bytes_ = 0;
}

void LogFile::write(std::string_view level, std::string_view line) {
  if (!out_) return;
  char stamp[32] = "";
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  if (localtime_r(&now, &parts)) std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &parts);
  std::string text = std::string(stamp) + " " + std::string(level) + ": ";
  // One record per line, whatever the message holds.
  for (char c : line) text += (c == '\n' || c == '\r') ? ' ' : c;
  text += '\n';
  // With a limit of 1000 and 980 bytes held, 30 more make 1010 and rotate first, while 20 more
  // just fit. An empty file takes even a record over the limit, as rotating would gain no room.
  if (bytes_ > 0 && bytes_ + text.size() > maxBytes_) {
    rotate();
    open();
    if (!out_) return;
  }
  out_ << text;
  out_.flush();
  bytes_ += text.size();
}

}  // namespace td
