/*
 * Stores save records as files and recovers from damaged ones. Saving runs from Prepare, which
 * asks SaveTarget for the path, through Write, which may run on another thread, to Report, which
 * logs the outcome. Loading goes through ReadNewest, which tries the file and its neighbours and
 * decides where later saves may go. That decision is kept per path in states(), so a load has to
 * come before the saves that depend on it.
 */
#include "game/persistence/binary_serializer.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>

#include "platform/storage/storage_error.h"

namespace {

BinarySerializer::LogSink& sink() {
  // A function-local static is built on first use, so logging also works during the initialization
  // of other statics.
  static BinarySerializer::LogSink s;
  return s;
}

// Unused name slots are empty; the last number says how many count, so Vec2 uses the first two of
// its four.
constexpr std::array<ValueTypeAdapter, 5> kAdapters{{
    {"td.Vec2", {"x", "y", "", ""}, 2},
    {"td.Vec3", {"x", "y", "z", ""}, 3},
    {"td.Vec4", {"x", "y", "z", "w"}, 4},
    {"td.Quat", {"x", "y", "z", "w"}, 4},
    {"td.Color", {"r", "g", "b", "a"}, 4},
}};

std::string demangled(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle returns memory from malloc, hence std::free as the deleter. If it fails, the
  // raw type name is returned.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                              std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

}  // namespace

const ValueTypeAdapter* SurrogateSelector::find(std::string_view typeName) const {
  for (const ValueTypeAdapter& a : adapters_) {
    if (a.typeName == typeName) return &a;
  }
  return nullptr;
}

SurrogateSelector BinarySerializer::GetSurrogateSelector() {
  return SurrogateSelector(kAdapters);
}

void BinarySerializer::SetLogSink(LogSink s) {
  sink() = std::move(s);
}

void BinarySerializer::Log(std::string_view line) {
  if (sink()) {
    sink()(line);
  } else {
    // A string_view need not end in a null character, so the length is passed explicitly.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  }
}

std::string BinarySerializer::GetDirectoryPath() {
  return persistentDataPath + "/" + std::string(folderName);
}

std::string BinarySerializer::GetFilePath(std::string_view filename) {
  return GetDirectoryPath() + "/" + std::string(filename);
}

td::FileSystem& BinarySerializer::Fs() {
  return fileSystem != nullptr ? *fileSystem : td::systemFileSystem();
}

namespace {

// What the store knows of each file since it last loaded it. Main thread only.
struct FileState {
  bool blocked = false;     // neither read nor kept aside: never written
  std::string target;       // where its saves go while blocked; empty: nowhere
  std::string lastFailure;  // the failure logged last, not logged again until a save succeeds
};

std::map<std::string, FileState>& states() {
  static std::map<std::string, FileState> s;
  return s;
}

std::string nameOf(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

}  // namespace

bool BinarySerializer::HasSaved(std::string_view filename) {
  return td::fileExists(GetFilePath(filename), Fs());
}

std::string BinarySerializer::SaveTarget(std::string_view filename) {
  std::string path = GetFilePath(filename);
  auto it = states().find(path);
  // A path without an entry has had no trouble and is written under its own name.
  if (it == states().end() || !it->second.blocked) return path;
  return it->second.target;
}

void BinarySerializer::Delete(std::string_view filename) {
  const std::string path = GetFilePath(filename);
  std::error_code ec;
  if (!Fs().remove(path, ec)) {
    Log("Cannot delete " + path + ": " + ec.message());
    return;
  }
  Log("Delete Done");
}

void BinarySerializer::NotSerializable(const std::type_info& type) {
  Log("The type " + demangled(type) + " is not marked as serializable.");
}

bool BinarySerializer::HasDataPath(std::string_view filename, std::string_view action) {
  if (!persistentDataPath.empty()) return true;
  // Without it the file would land in the file system's root folder.
  Log("Cannot " + std::string(action) + " " + std::string(filename) +
      ": BinarySerializer::persistentDataPath is not set");
  return false;
}

SaveOutcome BinarySerializer::Write(const PendingSave& save) {
  SaveOutcome outcome{save.path, true, {}};
  td::FileSystem& fs = Fs();
  auto write = [&] {
    return td::writeFileAtomically(save.path, save.stream, save.durability, td::Backup::kKeepPrevious, fs);
  };
  try {
    td::AtomicWrite done;
    try {
      done = write();
    } catch (const td::StorageError& e) {
      // The first save of a start creates the folder; looking for it on every save would cost a call.
      if (e.code() != std::errc::no_such_file_or_directory || td::directoryExists(save.folder, fs)) throw;
      td::createDirectories(save.folder, fs);
      done = write();
    }
    if (!done.spareKeptAside.empty()) {
      outcome.lines.push_back("Moved " + td::temporaryPathFor(save.path).string() + ", which was " +
                              std::string(td::describe(done.spareKind)) + " in the way of saving, to " +
                              done.spareKeptAside.filename().string());
    }
  } catch (const td::StorageError& e) {
    // The old file, if any, is untouched; the next save tries again.
    outcome.ok = false;
    outcome.lines.push_back(std::string("Cannot save: ") + e.what());
  }
  return outcome;
}

void BinarySerializer::Report(const SaveOutcome& outcome) {
  // The key is the path actually written. Saves redirected to the ".saved" name therefore track
  // their repeated failures there, apart from the entry that holds the block.
  FileState& state = states()[outcome.path];
  for (const std::string& line : outcome.lines) {
    // Three equal failures in a row give one log line; a failure with a different text is logged
    // at once.
    if (!outcome.ok && line == state.lastFailure) continue;
    Log(line);
    if (!outcome.ok) state.lastFailure = line;
  }
  if (outcome.ok) state.lastFailure.clear();
}

bool BinarySerializer::ReadNewest(std::string_view filename, const Decode& decodes) {
  td::FileSystem& fs = Fs();
  const std::string path = GetFilePath(filename);
  const std::string beside = path + std::string(kBesideSuffix);
  const std::string previous = td::temporaryPathFor(path).string();
  // Each load judges the file afresh: an earlier block and its redirected target are forgotten.
  states().erase(path);

  enum class Got { kMissing, kRecord, kBad };
  // A successful attempt also fills the caller's record, through `decodes`. No attempt may follow
  // a success, or an older copy would overwrite the newer record. A file that exists but cannot be
  // read or decoded counts as kBad, not kMissing.
  auto attempt = [&](const std::string& p, std::string& why) {
    std::vector<std::byte> bytes;
    try {
      if (!td::readFile(p, bytes, nrbf::kMaxStreamBytes, td::Links::kRefuse, fs)) return Got::kMissing;
    } catch (const td::StorageError& e) {
      why = e.reason();
      return Got::kBad;
    }
    return decodes(bytes, why) ? Got::kRecord : Got::kBad;
  };

  std::string why;
  const Got own = attempt(path, why);
  if (own == Got::kRecord) return true;
  // A save made beside a blocked file is newer than the previous save.
  std::string source, ignored;
  const Got besideGot = attempt(beside, ignored);
  if (besideGot == Got::kRecord) {
    source = beside;
  } else if (attempt(previous, ignored) == Got::kRecord) {
    source = previous;
  }
  // With no file and no whole copy, as on a first start, the defaults are used without a log line.
  if (own == Got::kMissing && source.empty()) return false;

  std::string line = own == Got::kBad ? "Cannot load " + path + " (" + why + ")" : "Cannot find " + path;
  std::string blockedBecause;
  if (own == Got::kBad) {
    try {
      // The damaged file has to move away before the rename below, which would otherwise put the
      // good copy in its place and lose it. If the move fails, the rename is skipped for the same
      // reason.
      line += "; kept it as " + td::keepAside(path, fs).filename().string();
    } catch (const td::StorageError& e) {
      blockedBecause = "cannot keep it aside: " + e.reason();
    }
  }
  if (!source.empty() && blockedBecause.empty()) {
    // Back under its own name, so that the next save's spare is never the only whole copy.
    std::error_code ec;
    // A failed rename blocks the path too: the copy stays where it is, and its record, already
    // decoded, is still returned.
    if (!fs.rename(source, path, ec))
      blockedBecause = "cannot put " + nameOf(source) + " back: " + ec.message();
  }
  // Finishes the sentence begun above. A damaged file that was kept aside, with no copy to use,
  // reads "Cannot load <path> (<why>); kept it as <name> and used the defaults".
  line += source.empty()
              ? std::string(own == Got::kBad && blockedBecause.empty() ? " and" : ";") + " used the defaults"
          : source == previous ? "; used the previous save from " + nameOf(source)
                               : "; used the save in " + nameOf(source);
  if (!blockedBecause.empty()) {
    FileState& state = states()[path];
    state.blocked = true;
    std::string besideWhy;
    // Saves are about to go to the ".saved" name, so a damaged file there is kept aside first. A
    // whole one can stay, since its record has just been read.
    if (besideGot == Got::kBad) {
      try {
        td::keepAside(beside, fs);
      } catch (const td::StorageError& e) {
        besideWhy = e.reason();
      }
    }
    if (besideWhy.empty()) {
      state.target = beside;
      line += "; " + blockedBecause + ", so it is left as it is and saves go to " + nameOf(beside);
    } else {
      // The target stays empty here, which makes Prepare return nothing until a later load clears
      // the state.
      line += "; " + blockedBecause + ", nor " + nameOf(beside) + " (" + besideWhy + "), so nothing is saved";
    }
  }
  Log(line);
  // True means the caller's record was filled from a copy, even when the path itself is blocked.
  return !source.empty();
}
