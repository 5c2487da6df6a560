/*
 * Checks how the data folder's path is chosen: from an explicit override, from XDG_DATA_HOME, or
 * from HOME. The environment belongs to the whole process, so changes go through Env, whose
 * destructor undoes them even when a check fails.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "platform/storage/data_directory.h"
#include "platform/storage/storage_error.h"

namespace {

// Sets environment variables for one test and puts the old values back.
class Env {
 public:
  // A null value unsets the variable.
  void set(const char* name, const char* value) {
    const char* old = getenv(name);
    // An unset variable is saved as nullopt, apart from one that is set but empty.
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~Env() {
    // Undone newest first: a variable set three times passes back through its interim values and
    // ends with the one it had before the test.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        unsetenv(it->first.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(DataDirectory, FollowsTheXdgRulesForThePerUserDataFolder) {
  Env env;
  env.set("HOME", "/home/someone");
  env.set("XDG_DATA_HOME", "/xdg/data/");
  EXPECT_EQ(td::resolveDataDirectory(), "/xdg/data/tugdoll");
  env.set("XDG_DATA_HOME", "relative/is/ignored");
  EXPECT_EQ(td::resolveDataDirectory(), "/home/someone/.local/share/tugdoll");
  env.set("XDG_DATA_HOME", nullptr);
  EXPECT_EQ(td::resolveDataDirectory(), "/home/someone/.local/share/tugdoll");
}

TEST(DataDirectory, AnOverrideIsMadeAbsoluteWithoutATrailingSeparator) {
  EXPECT_EQ(td::resolveDataDirectory(std::filesystem::path("/some/where//")), "/some/where");
  EXPECT_EQ(td::resolveDataDirectory(std::filesystem::path("rel/dir")),
            (std::filesystem::current_path() / "rel/dir").string());
  EXPECT_THROW(td::resolveDataDirectory(std::filesystem::path("")), td::StorageError);
}

}  // namespace
