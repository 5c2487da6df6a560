#include "platform/render/image_name.h"

#include <mutex>
#include <ostream>
#include <unordered_set>

namespace td {

const std::string ImageName::kNone;

ImageName::ImageName(std::string_view path) {
  if (path.empty()) return;
  // Never emptied, nor destroyed at exit while something may still read a name: the content names a
  // bounded set of images. The set's nodes never move, so the pointers stay good; any thread may name
  // an image.
  static std::mutex lock;
  static auto* names = new std::unordered_set<std::string>;
  const std::lock_guard<std::mutex> hold(lock);
  name_ = &*names->emplace(path).first;
}

std::ostream& operator<<(std::ostream& os, const ImageName& n) {
  return os << n.str();
}

}  // namespace td
