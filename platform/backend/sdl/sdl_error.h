// The one error type of the SDL backend: a window, renderer or font that cannot be had, in one line.
#pragma once

#include <stdexcept>

namespace td {

class SdlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace td
