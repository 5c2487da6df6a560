// BinarySerializer: the save-file store. Writes and reads the save records, one MS-NRBF stream per
// file in the folder "GameData" of the app's data directory. A missing file reads as the record's
// defaults; a damaged one is logged and kept aside under a new name, and the previous save, when
// whole, takes its place. A file that is neither read nor kept aside is never written over.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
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

/// One save, ready to be written on any thread: the file it goes to and the stream.
struct PendingSave {
  std::string path;
  std::string folder;
  std::vector<std::byte> stream;
  td::Durability durability = td::Durability::kPowerLoss;
};

/// What writing a PendingSave came to.
struct SaveOutcome {
  std::string path;
  bool ok = true;
  /// Lines for the log (a failure, a spare that had to be moved aside).
  std::vector<std::string> lines;
};

class BinarySerializer {
 public:
  using LogSink = std::function<void(std::string_view)>;

  static constexpr std::string_view folderName = "GameData";
  /// The app's private data directory, without a trailing separator; set once at start-up.
  static inline std::string persistentDataPath;
  /// kPowerLoss: each save reaches the device before it replaces the file, so a power cut leaves
  /// the old save or the new one.
  static inline td::Durability durability = td::Durability::kPowerLoss;
  /// The file system the store works on; the operating system's unless a test puts in its own.
  static inline td::FileSystem* fileSystem = nullptr;

  /// The name beside a file that could neither be read nor kept aside, where its saves go instead.
  static constexpr std::string_view kBesideSuffix = ".saved";

  /// Writes `record` to its file, replacing the old one in a single step; "<file>.tmp" beside it
  /// then holds the previous save. Failures are logged.
  template <class T>
  static void Save(const T& record, std::string_view filename);
  /// The save of `record` for a writer on another thread, or nothing when it may not be written.
  template <class T>
  static std::optional<PendingSave> Prepare(const T& record, std::string_view filename);
  /// Writes a prepared save. Safe on any thread: it logs nothing and touches no shared state.
  static SaveOutcome Write(const PendingSave& save);
  /// Logs what a write came to, on the main thread; a failure that repeats the last one of its file
  /// is not logged again until a save of it succeeds.
  static void Report(const SaveOutcome& outcome);

  /// The record in the file. When the file is missing or cannot be read, the newest whole copy beside
  /// it (a save made while the file was blocked, then the previous save), else a new record with its
  /// defaults. An unreadable file is kept aside; one that cannot be is never written over.
  template <class T>
  static T Load(std::string_view filename);
  static bool HasSaved(std::string_view filename);
  /// Deletes the file and logs "Delete Done"; a failure is logged.
  static void Delete(std::string_view filename);
  static std::string GetDirectoryPath();
  static std::string GetFilePath(std::string_view filename);
  /// Where saves of the file go now: its own path, or the name beside it while it is blocked; empty
  /// when neither may be written.
  static std::string SaveTarget(std::string_view filename);
  /// Whether T is a save record; if not, logs that it is not marked serializable.
  template <class T>
  static bool IsSerializable();
  static SurrogateSelector GetSurrogateSelector();

  /// Where the store's log lines go; an empty sink writes them to stderr.
  static void SetLogSink(LogSink sink);

 private:
  using Decode = std::function<bool(std::span<const std::byte>, std::string& why)>;
  /// Finds the newest copy that `decodes` takes (see Load), keeps aside or restores files as needed
  /// and logs what it did. False when the defaults are to be used.
  static bool ReadNewest(std::string_view filename, const Decode& decodes);
  static void NotSerializable(const std::type_info& type);
  static bool HasDataPath(std::string_view filename, std::string_view action);
  static void Log(std::string_view line);
  static td::FileSystem& Fs();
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
std::optional<PendingSave> BinarySerializer::Prepare(const T& record, std::string_view filename) {
  if (!IsSerializable<T>()) return std::nullopt;
  if constexpr (SaveRecord<T>) {
    if (!HasDataPath(filename, "save")) return std::nullopt;
    PendingSave save{SaveTarget(filename), GetDirectoryPath(), {}, durability};
    if (save.path.empty()) return std::nullopt;
    encodeRecord(record, save.stream);
    return save;
  }
  return std::nullopt;
}

template <class T>
void BinarySerializer::Save(const T& record, std::string_view filename) {
  if (auto save = Prepare(record, filename)) Report(Write(*save));
}

template <class T>
T BinarySerializer::Load(std::string_view filename) {
  if (!IsSerializable<T>()) return T{};
  if constexpr (SaveRecord<T>) {
    if (!HasDataPath(filename, "load")) return T{};
    T record{};
    auto decodes = [&record](std::span<const std::byte> stream, std::string& why) {
      try {
        record = decodeRecord<T>(stream);
        return true;
      } catch (const nrbf::Error& e) {
        why = e.what();
        return false;
      }
    };
    if (ReadNewest(filename, decodes)) return record;
  }
  return T{};
}
