// A throwaway content folder for loader tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace coretest {

// Makes a randomly named folder under the system temp directory for tests to fill, and deletes it
// with the object.
class ContentDir {
 public:
  ContentDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("tugdoll-content-" + std::to_string(rd()));
    std::filesystem::create_directories(path_ / "scenes");
    std::filesystem::create_directories(path_ / "templates");
  }
  ~ContentDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  // Only scenes and templates exist as subfolders; a path into another one fails to open and
  // writes nothing, silently.
  void write(const std::string& rel, const std::string& text) const {
    std::ofstream(path_ / rel) << text;
  }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace coretest
