// A small key-value store of strings, whole numbers and reals, kept in one file of the data directory.
// Every change is written at once, atomically; a damaged file is logged, kept aside, and the store
// starts empty.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace td {

class Preferences {
 public:
  using LogSink = std::function<void(std::string_view)>;

  /// Name of the file in the data directory.
  static constexpr const char* kFileName = "preferences.json";

  /// Opens the store kept in `file` (a missing file is an empty store). `log` receives one line per
  /// failure; an empty sink writes to stderr.
  explicit Preferences(std::filesystem::path file, LogSink log = {});

  bool hasKey(std::string_view key) const;
  /// The stored value, or `fallback` when the key is missing or holds another kind of value.
  std::string getString(std::string_view key, std::string_view fallback = "") const;
  int getInt(std::string_view key, int fallback = 0) const;
  float getFloat(std::string_view key, float fallback = 0.0f) const;

  void setString(std::string_view key, std::string_view value);
  void setInt(std::string_view key, int value);
  void setFloat(std::string_view key, float value);
  void deleteKey(std::string_view key);
  void deleteAll();

  const std::filesystem::path& file() const { return file_; }

 private:
  using Value = std::variant<std::string, int, float>;
  void load();
  void save();
  void set(std::string_view key, Value value);

  std::filesystem::path file_;
  LogSink log_;
  std::map<std::string, Value, std::less<>> values_;
};

}  // namespace td
