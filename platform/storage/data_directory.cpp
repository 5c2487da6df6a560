/*
 * Chooses the folder for the app's private data. An override is made absolute and wins; without
 * one, a branch picked at compile time asks SDL on Android, APPDATA on Windows and the home
 * directory on macOS, while other systems try XDG_DATA_HOME before the home directory. Both ways
 * end in the same trimming of trailing slashes, and a folder that cannot be found ends in a
 * StorageError.
 */
#include "data_directory.h"

#include <cstdlib>
#include <string>

#include "storage_error.h"

#if defined(__ANDROID__)
#include <SDL_filesystem.h>
#include <SDL_stdinc.h>
#elif !defined(_WIN32)
#include <pwd.h>
#include <unistd.h>
#endif

namespace td {
namespace {

std::filesystem::path withoutTrailingSeparator(std::filesystem::path p) {
  p = p.lexically_normal();
  // Normalizing keeps a final slash, so the loop below takes it off: "/data/x/../y/" becomes
  // "/data/y/" and then "/data/y". The size test leaves the root "/" whole.
  std::string s = p.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

const char* nonEmptyEnv(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? v : nullptr;
}

#if !defined(__ANDROID__) && !defined(_WIN32)
std::filesystem::path homeDirectory() {
  if (const char* home = nonEmptyEnv("HOME")) return home;
  // Services and some shells run without HOME; the password database still knows.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(size > 0 ? static_cast<size_t>(size) : 16384, '\0');
  passwd entry{};
  passwd* found = nullptr;
  // A user without an entry gives 0 with `found` null, so both are tested. `pw_dir` points into
  // `buffer`; the returned path copies the text before the buffer goes.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && *found->pw_dir != '\0') {
    return found->pw_dir;
  }
  throw StorageError(
      "cannot find the per-user data folder: HOME is not set and the user has no home directory");
}
#endif

std::filesystem::path osUserDataFolder() {
#if defined(__ANDROID__)
  // The app's internal storage; SDL knows it through the activity, without SDL_Init.
  char* pref = SDL_GetPrefPath(nullptr, kAppFolderName);
  if (pref == nullptr) throw StorageError("cannot find the app's internal storage folder");
  std::filesystem::path p = pref;
  SDL_free(pref);
  return p;
#elif defined(_WIN32)
  if (const char* appData = nonEmptyEnv("APPDATA")) return std::filesystem::path(appData) / kAppFolderName;
  throw StorageError("cannot find the per-user data folder: APPDATA is not set");
#elif defined(__APPLE__)
  return homeDirectory() / "Library" / "Application Support" / kAppFolderName;
#else
  // A relative XDG_DATA_HOME is invalid and is ignored, as the XDG base directory rules say.
  if (const char* xdg = nonEmptyEnv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
    return std::filesystem::path(xdg) / kAppFolderName;
  }
  return homeDirectory() / ".local" / "share" / kAppFolderName;
#endif
}

}  // namespace

std::filesystem::path resolveDataDirectory(const std::optional<std::filesystem::path>& override) {
  if (override) {
    if (override->empty()) throw StorageError("the data directory given is empty");
    std::error_code ec;
    // Resolved against the working directory of this moment, so a later change of it does not move
    // the data: "save" under /home/u becomes /home/u/save.
    std::filesystem::path absolute = std::filesystem::absolute(*override, ec);
    if (ec)
      throw StorageError(
          "cannot make the data directory " + override->string() + " absolute: " + ec.message(), ec);
    return withoutTrailingSeparator(absolute);
  }
  return withoutTrailingSeparator(osUserDataFolder());
}

}  // namespace td
