// The one error type of the storage module: a one-line message naming the file and the reason.
#pragma once

#include <stdexcept>
#include <string>
#include <system_error>

namespace td {

class StorageError : public std::runtime_error {
 public:
  StorageError(const std::string& message, std::error_code code = {})
      : std::runtime_error(message), code_(code) {}
  /// The operating system's error, empty when the failure is not an OS error.
  std::error_code code() const { return code_; }

 private:
  std::error_code code_;
};

}  // namespace td
