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

/// Replaces `path` with `bytes`: writes "<path>.tmp" beside it, then renames it over `path`. The folder
/// must exist. Throws StorageError (the old file is then untouched).
void writeFileAtomically(const std::filesystem::path& path, std::span<const std::byte> bytes,
                         Durability durability = Durability::kProcessCrash);

/// The temporary file that writeFileAtomically uses for `path`.
std::filesystem::path temporaryPathFor(const std::filesystem::path& path);

/// Renames a damaged file to "<path>.corrupt-<n>" with the first n >= 1 not taken, so that no earlier
/// kept copy is ever replaced. Returns the new path. Throws StorageError.
std::filesystem::path keepAside(const std::filesystem::path& path);

}  // namespace td
