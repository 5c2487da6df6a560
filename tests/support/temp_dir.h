// A fresh folder under the system's temporary directory for one test, removed with the object.
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace testsupport {

class TempDir {
 public:
  /// `tag` shows in the folder's name, so that a folder left by a crashed test says whose it was.
  explicit TempDir(const std::string& tag = "test") : TempDir(tag, std::filesystem::temp_directory_path()) {}
  /// The folder inside `base`, for a run that measures another disk.
  TempDir(const std::string& tag, const std::filesystem::path& base) {
    const std::string pattern = (base / ("tugdoll-" + tag + "-XXXXXX")).string();
    std::string name = pattern;  // mkdtemp fills in the Xs
    if (!mkdtemp(name.data()))
      throw std::runtime_error("cannot make a temporary folder " + pattern + ": " + std::strerror(errno));
    path_ = name;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& rel) const { return path_ / rel; }
  /// Writes a file below the folder, making its folders.
  void write(const std::filesystem::path& rel, const std::string& bytes) const {
    std::filesystem::create_directories((path_ / rel).parent_path());
    std::ofstream(path_ / rel, std::ios::binary) << bytes;
  }
  /// The file's bytes; empty when it cannot be read.
  std::string read(const std::filesystem::path& rel) const {
    std::ifstream in(path_ / rel, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  std::filesystem::path path_;
};

}  // namespace testsupport
