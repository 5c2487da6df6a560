// Content through SDL's file streams. On a phone a relative path opens a file packed in the app's
// package, which no plain file call can reach; on the desktop it is a file under the root.
#pragma once

#include <string>

#include "platform/core/content_reader.h"

namespace td {

class SdlContent final : public ContentReader {
 public:
  /// `root` is prefixed to every path; empty on a phone, where paths name the package's assets.
  explicit SdlContent(std::string root) : root_(std::move(root)) {}
  std::optional<std::string> read(const std::string& path) const override;
  std::string root() const override { return root_; }

 private:
  std::string root_;
};

}  // namespace td
