// The handful of file operations that the storage layer is built on, behind an interface: the game
// uses the operating system's, and tests put in a file system that records every operation and can
// show what a power cut after any of them would leave.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <system_error>

namespace td {

enum class FileKind {
  kMissing,
  kRegular,
  kDirectory,
  kSymlink,
  kFifo,
  kSocket,
  kCharDevice,
  kBlockDevice,
  kOther
};

/// "a directory", "a symbolic link", ... for messages.
std::string_view describe(FileKind kind);

/// Errors come back as std::error_code values of the generic category (errno numbers), so that
/// callers can tell "no such file" from the rest whatever the file system is.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  /// What `path` names, without following a symbolic link at its end; kMissing when nothing does.
  virtual FileKind kindOf(const std::filesystem::path& path, std::error_code& ec) = 0;
  /// What `path` names, following symbolic links (a data folder may well be one).
  virtual FileKind targetKindOf(const std::filesystem::path& path, std::error_code& ec) = 0;
  /// Opens for reading without waiting for a writer (a FIFO opens at once), following a symbolic
  /// link at the end of `path` only when asked (else ELOOP). Returns a descriptor, or -1 with `ec` set.
  virtual int openForReading(const std::filesystem::path& path, bool followLinks, std::error_code& ec) = 0;
  /// Creates a new empty file for writing; fails with EEXIST when the name is taken by anything.
  virtual int createNew(const std::filesystem::path& path, std::error_code& ec) = 0;
  /// The kind and size of an open file.
  virtual FileKind kindOf(int fd, std::uint64_t& size, std::error_code& ec) = 0;
  /// Reads up to `into.size()` bytes at the file position; 0 at the end, -1 on failure.
  virtual std::ptrdiff_t read(int fd, std::span<std::byte> into, std::error_code& ec) = 0;
  /// Writes some of `bytes` at the file position; the count written, -1 on failure.
  virtual std::ptrdiff_t write(int fd, std::span<const std::byte> bytes, std::error_code& ec) = 0;
  /// Makes the file's data reach the device.
  virtual bool flush(int fd, std::error_code& ec) = 0;
  virtual bool close(int fd, std::error_code& ec) = 0;

  /// Gives `from` the name `to`, replacing a file there, in one step.
  virtual bool rename(const std::filesystem::path& from, const std::filesystem::path& to,
                      std::error_code& ec) = 0;
  /// Swaps the files named `a` and `b` in one step. ENOENT when either is missing; ENOTSUP where the
  /// file system cannot swap.
  virtual bool exchange(const std::filesystem::path& a, const std::filesystem::path& b,
                        std::error_code& ec) = 0;
  /// Renames unless `to` is taken (EEXIST).
  virtual bool renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to,
                               std::error_code& ec) = 0;
  /// Removes a name that is not a directory.
  virtual bool remove(const std::filesystem::path& path, std::error_code& ec) = 0;
  /// Makes the names in folder `dir` (creations, renames, removals) reach the device.
  virtual bool flushDirectory(const std::filesystem::path& dir, std::error_code& ec) = 0;
  /// Creates one folder; EEXIST when the name is taken.
  virtual bool createDirectory(const std::filesystem::path& path, std::error_code& ec) = 0;
};

/// The operating system's file system.
FileSystem& systemFileSystem();

}  // namespace td
