// Files of the app's data directory: existence, creation, whole-file reads that refuse anything but a
// regular file, writes that neither a crash nor a power cut can tear, and keeping a damaged file aside
// instead of losing it. Every operation runs on a FileSystem, the operating system's by default.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <vector>

#include "platform/storage/file_system.h"

namespace td {

/// True when `path` names a directory (following links).
bool directoryExists(const std::filesystem::path& path, FileSystem& fs = systemFileSystem());
/// True when `path` names a regular file (following links).
bool fileExists(const std::filesystem::path& path, FileSystem& fs = systemFileSystem());
/// Creates `path` and its missing parents. Throws StorageError.
void createDirectories(const std::filesystem::path& path, FileSystem& fs = systemFileSystem());

enum class Links {
  kRefuse,  // a symbolic link is not a regular file: the game's own files
  kFollow,  // a path that a person gave
};

/// Reads the whole file into `out`. Returns false (and leaves `out` empty) when the file or a folder
/// above it does not exist. Throws StorageError for any other failure: a name that is not a regular
/// file (a FIFO is not waited for), and a file larger than `maxBytes`.
bool readFile(const std::filesystem::path& path, std::vector<std::byte>& out, std::size_t maxBytes,
              Links links = Links::kRefuse, FileSystem& fs = systemFileSystem());

enum class Durability {
  kProcessCrash,  // a killed process leaves the old or the new file, never a torn one
  kPowerLoss,     // also on the device before returning: the file before its new name, the folder after
};

enum class Backup {
  kNone,          // nothing is left beside the file
  kKeepPrevious,  // "<path>.tmp" is left holding the previous contents, until the next write
};

struct AtomicWrite {
  /// Where a spare name that was taken by something other than a regular file was moved; else empty.
  std::filesystem::path spareKeptAside;
  FileKind spareKind = FileKind::kMissing;
};

/// Replaces `path` with `bytes` in one step: writes them into a new file "<path>.tmp" beside it (what
/// held that name before is removed, or kept aside when it is not a regular file), then gives it the
/// name `path`, by a swap for kKeepPrevious. The file is always new, so a reader that opened the old
/// one goes on reading the old bytes. Where the file system cannot swap, the previous contents are not
/// kept. The folder must exist. Throws StorageError; `path` then still names the old file.
AtomicWrite writeFileAtomically(const std::filesystem::path& path, std::span<const std::byte> bytes,
                                Durability durability = Durability::kPowerLoss, Backup backup = Backup::kNone,
                                FileSystem& fs = systemFileSystem());

/// The spare file that writeFileAtomically uses for `path`.
std::filesystem::path temporaryPathFor(const std::filesystem::path& path);

/// How many "<path>.corrupt-<n>" names keepAside tries before it gives up.
inline constexpr int kMaxKeptAside = 1000;

/// Renames a damaged file (of any kind) to "<path>.corrupt-<n>" with the first n >= 1 not taken, so
/// that no earlier kept copy is ever replaced. Returns the new path. Throws StorageError, also when
/// kMaxKeptAside names are taken.
std::filesystem::path keepAside(const std::filesystem::path& path, FileSystem& fs = systemFileSystem());

}  // namespace td
