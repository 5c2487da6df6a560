// ImageName: the content path of an image, kept once for the whole process. Every sprite and draw
// command naming the same image holds the same pointer, so copying or comparing names costs a pointer's
// (a frame copies one into every command it draws); making one from a string looks the path up.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace td {

class ImageName {
 public:
  ImageName() = default;  // no image
  explicit ImageName(std::string_view path);
  ImageName& operator=(std::string_view path) { return *this = ImageName(path); }

  const std::string& str() const { return *name_; }
  operator const std::string&() const { return *name_; }
  const char* c_str() const { return name_->c_str(); }
  bool empty() const { return name_->empty(); }
  size_t size() const { return name_->size(); }

  friend bool operator==(const ImageName& a, const ImageName& b) { return a.name_ == b.name_; }
  friend bool operator==(const ImageName& a, std::string_view b) { return *a.name_ == b; }
  friend std::ostream& operator<<(std::ostream& os, const ImageName& n);

 private:
  static const std::string kNone;
  const std::string* name_ = &kNone;
};

}  // namespace td
