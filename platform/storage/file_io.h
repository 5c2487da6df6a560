// Files of the app's data directory: existence, creation, whole-file reads, writes that a crash cannot
// tear, and keeping a damaged file aside instead of losing it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <vector>

namespace td {

/// True when `path` names a directory (following links).
bool directoryExists(const std::filesystem::path& path);
/// True when `path` names a regular file (following links).
bool fileExists(const std::filesystem::path& path);
/// Creates `path` and its missing parents. Throws StorageError.
void createDirectories(const std::filesystem::path& path);

/// Reads the whole file into `out`. Returns false (and leaves `out` empty) when the file or a folder
/// above it does not exist; throws StorageError for any other failure, and for a file larger than
/// `maxBytes`.
bool readFile(const std::filesystem::path& path, std::vector<std::byte>& out, std::size_t maxBytes);

enum class Durability {
  kProcessCrash,  // a killed process leaves the old or the new file, never a torn one
  kPowerLoss,     // also flushed to the device before returning (much slower)
};

enum class Spare {
  kRemove,  // nothing is left beside the file
  kReuse,   // "<path>.tmp" stays, holding the previous contents, and the next write reuses it
};

/// Replaces `path` with `bytes` in one step: writes them into "<path>.tmp" beside it, then swaps the
/// two names (or renames, where the file system cannot swap). The folder must exist. Throws
/// StorageError; the old file is then untouched. kReuse is for files written often: replacing a
/// file by rename makes some file systems (ext4) flush it at once, which costs a frame's worth of
/// time; a swap does not, and overwriting the spare avoids creating a file each time.
void writeFileAtomically(const std::filesystem::path& path, std::span<const std::byte> bytes,
                         Durability durability = Durability::kProcessCrash, Spare spare = Spare::kRemove);

/// The spare file that writeFileAtomically uses for `path`.
std::filesystem::path temporaryPathFor(const std::filesystem::path& path);

/// Renames a damaged file to "<path>.corrupt-<n>" with the first n >= 1 not taken, so that no earlier
/// kept copy is ever replaced. Returns the new path. Throws StorageError.
std::filesystem::path keepAside(const std::filesystem::path& path);

}  // namespace td
