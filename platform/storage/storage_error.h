// The one error type of the storage module: a one-line message naming the file and the reason.
#pragma once

#include <stdexcept>
#include <string>
#include <system_error>

namespace td {

class StorageError : public std::runtime_error {
 public:
  StorageError(const std::string& message, std::error_code code = {})
      : std::runtime_error(message), code_(code), reason_(message) {}
  /// "<what> <file>: <reason>".
  StorageError(const std::string& what, const std::string& file, const std::string& reason,
               std::error_code code = {})
      : std::runtime_error(what + " " + file + ": " + reason), code_(code), reason_(reason) {}
  /// The operating system's error, empty when the failure is not an OS error.
  std::error_code code() const { return code_; }
  /// Why, without the file's name (the whole message when it was made without a file).
  const std::string& reason() const { return reason_; }

 private:
  std::error_code code_;
  std::string reason_;
};

}  // namespace td
