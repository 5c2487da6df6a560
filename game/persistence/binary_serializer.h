// BinarySerializer: the save-file store. Writes and reads the save records, one MS-NRBF stream per
// file in the folder "GameData" of the app's data directory. A missing file reads as the record's
// defaults; a damaged one is logged, kept aside under a new name, and also reads as the defaults.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "game/persistence/record_codec.h"
#include "platform/storage/file_io.h"

/// How an engine value type would be stored: its float components under fixed member names.
struct ValueTypeAdapter {
  std::string_view typeName;
  std::array<std::string_view, 4> memberNames;
  std::size_t memberCount;
};

/// The adapters for engine value types. None of the save records holds such a value, so they never
/// show in the files; they are here for records that will.
class SurrogateSelector {
 public:
  explicit SurrogateSelector(std::span<const ValueTypeAdapter> adapters) : adapters_(adapters) {}
  /// The adapter for `typeName`, or nullptr.
  const ValueTypeAdapter* find(std::string_view typeName) const;
  std::span<const ValueTypeAdapter> adapters() const { return adapters_; }

 private:
  std::span<const ValueTypeAdapter> adapters_;
};

class BinarySerializer {
 public:
  using LogSink = std::function<void(std::string_view)>;

  static constexpr std::string_view folderName = "GameData";
  /// The app's private data directory, without a trailing separator; set once at start-up.
  static inline std::string persistentDataPath;
  /// kPowerLoss also flushes each save to the device: safe against a power cut, but costs
  /// milliseconds on phone storage, too much for the save every second.
  static inline td::Durability durability = td::Durability::kProcessCrash;

  /// Writes `record` to its file, replacing the old one in a single step; "<file>.tmp" beside it
  /// then holds the previous save. Failures are logged.
  template <class T>
  static void Save(const T& record, std::string_view filename);
  /// The record in the file, or a new one with its defaults when there is none or it cannot be read.
  template <class T>
  static T Load(std::string_view filename);
  static bool HasSaved(std::string_view filename);
  /// Deletes the file and logs "Delete Done"; a failure is logged.
  static void Delete(std::string_view filename);
  static std::string GetDirectoryPath();
  static std::string GetFilePath(std::string_view filename);
  /// Whether T is a save record; if not, logs that it is not marked serializable.
  template <class T>
  static bool IsSerializable();
  static SurrogateSelector GetSurrogateSelector();

  /// Where the store's log lines go; an empty sink writes them to stderr.
  static void SetLogSink(LogSink sink);

 private:
  static void WriteStream(std::span<const std::byte> stream, std::string_view filename);
  /// Reads the file into `bytes`; false when it does not exist or cannot be read (then handled).
  static bool ReadStream(std::string_view filename, std::vector<std::byte>& bytes);
  /// Logs why the file cannot be read and keeps it aside, so that no later save destroys it.
  static void Unreadable(std::string_view filename, std::string_view reason);
  static void NotSerializable(const std::type_info& type);
  static bool HasDataPath(std::string_view filename, std::string_view action);
  static void Log(std::string_view line);
};

template <class T>
bool BinarySerializer::IsSerializable() {
  if constexpr (SaveRecord<T>) {
    return true;
  } else {
    NotSerializable(typeid(T));
    return false;
  }
}

template <class T>
void BinarySerializer::Save(const T& record, std::string_view filename) {
  if (!IsSerializable<T>()) return;
  if constexpr (SaveRecord<T>) {
    if (!HasDataPath(filename, "save")) return;
    std::vector<std::byte> stream;
    encodeRecord(record, stream);
    WriteStream(stream, filename);
  }
}

template <class T>
T BinarySerializer::Load(std::string_view filename) {
  if (!IsSerializable<T>()) return T{};
  if constexpr (SaveRecord<T>) {
    if (!HasDataPath(filename, "load")) return T{};
    std::vector<std::byte> stream;
    if (!ReadStream(filename, stream)) return T{};
    try {
      return decodeRecord<T>(stream);
    } catch (const nrbf::Error& e) {
      Unreadable(filename, e.what());
    }
  }
  return T{};
}
