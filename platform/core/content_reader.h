// Where the game's content comes from: every scene, template, sprite, sound, font, animation and the
// physics settings are read through one reader by their path relative to the content root. On desktop
// that is a folder; on a phone the files sit inside the package, where only the platform can read them.
#pragma once

#include <filesystem>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace td {

class ContentReader {
 public:
  /// No content file is larger than this (the biggest sound is a few megabytes).
  static constexpr std::size_t kMaxFileBytes = 64u << 20;

  virtual ~ContentReader() = default;
  /// The bytes of the file at `path` (relative to the content root, '/' separated), or nullopt when
  /// there is no such file or it cannot be read.
  virtual std::optional<std::string> read(const std::string& path) const = 0;
  /// The content root for messages and for the tools that walk it; empty when there is no folder
  /// behind the reader.
  virtual std::string root() const { return {}; }

  /// The same file as a stream, or nullptr when it cannot be read.
  std::unique_ptr<std::istream> open(const std::string& path) const;
  bool contains(const std::string& path) const { return read(path).has_value(); }
};

/// Plain files under a folder.
class FolderContent final : public ContentReader {
 public:
  explicit FolderContent(std::filesystem::path root) : root_(std::move(root)) {}
  std::optional<std::string> read(const std::string& path) const override;
  std::string root() const override { return root_.string(); }

 private:
  std::filesystem::path root_;
};

/// Files held in memory, as an archive unpacked into the process would give them.
class MemoryContent final : public ContentReader {
 public:
  MemoryContent() = default;
  explicit MemoryContent(std::map<std::string, std::string> files) : files_(std::move(files)) {}
  void add(std::string path, std::string bytes) { files_[std::move(path)] = std::move(bytes); }
  std::optional<std::string> read(const std::string& path) const override;

 private:
  std::map<std::string, std::string> files_;
};

/// A world made without content: nothing is there.
class NoContent final : public ContentReader {
 public:
  std::optional<std::string> read(const std::string&) const override { return std::nullopt; }
};

}  // namespace td
