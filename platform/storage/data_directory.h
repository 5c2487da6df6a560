// Where the app keeps its private data: the OS per-user data folder for the app, or an override.
#pragma once

#include <filesystem>
#include <optional>

namespace td {

/// Folder name of the app inside the OS per-user data folder.
inline constexpr const char* kAppFolderName = "tugdoll";

/// The app's private data directory: `override` (made absolute) when given, else the OS per-user data
/// folder plus "/tugdoll". No trailing separator. Creates nothing. Throws StorageError when no folder
/// can be found (no home directory) or the override is empty.
std::filesystem::path resolveDataDirectory(
    const std::optional<std::filesystem::path>& override = std::nullopt);

}  // namespace td
