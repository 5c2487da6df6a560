#include "game/persistence/binary_serializer.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <system_error>

#include "platform/storage/storage_error.h"

namespace {

BinarySerializer::LogSink& sink() {
  static BinarySerializer::LogSink s;
  return s;
}

constexpr std::array<ValueTypeAdapter, 5> kAdapters{{
    {"td.Vec2", {"x", "y", "", ""}, 2},
    {"td.Vec3", {"x", "y", "z", ""}, 3},
    {"td.Vec4", {"x", "y", "z", "w"}, 4},
    {"td.Quat", {"x", "y", "z", "w"}, 4},
    {"td.Color", {"r", "g", "b", "a"}, 4},
}};

std::string demangled(const std::type_info& type) {
  int status = 0;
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
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  }
}

std::string BinarySerializer::GetDirectoryPath() {
  return persistentDataPath + "/" + std::string(folderName);
}

std::string BinarySerializer::GetFilePath(std::string_view filename) {
  return GetDirectoryPath() + "/" + std::string(filename);
}

bool BinarySerializer::HasSaved(std::string_view filename) {
  return td::fileExists(GetFilePath(filename));
}

void BinarySerializer::Delete(std::string_view filename) {
  const std::string path = GetFilePath(filename);
  std::error_code ec;
  std::filesystem::remove(path, ec);
  if (ec) {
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

void BinarySerializer::WriteStream(std::span<const std::byte> stream, std::string_view filename) {
  const std::string path = GetFilePath(filename);
  try {
    try {
      td::writeFileAtomically(path, stream, durability, td::Spare::kReuse);
    } catch (const td::StorageError& e) {
      // The first save of a start creates the folder; looking for it on every save would cost a call.
      if (e.code() != std::errc::no_such_file_or_directory || td::directoryExists(GetDirectoryPath())) throw;
      td::createDirectories(GetDirectoryPath());
      td::writeFileAtomically(path, stream, durability, td::Spare::kReuse);
    }
  } catch (const td::StorageError& e) {
    // The old file, if any, is untouched; the next save tries again.
    Log(std::string("Cannot save: ") + e.what());
  }
}

bool BinarySerializer::ReadStream(std::string_view filename, std::vector<std::byte>& bytes) {
  try {
    return td::readFile(GetFilePath(filename), bytes, nrbf::kMaxStreamBytes);
  } catch (const td::StorageError& e) {
    Unreadable(filename, e.code() ? e.code().message() : std::string(e.what()));
    return false;
  }
}

void BinarySerializer::Unreadable(std::string_view filename, std::string_view reason) {
  const std::string path = GetFilePath(filename);
  std::string line = "Cannot load " + path + " (" + std::string(reason) + ")";
  try {
    line += "; kept it as " + td::keepAside(path).filename().string() + " and used the defaults";
  } catch (const td::StorageError& e) {
    line += std::string("; used the defaults, and ") + e.what();
  }
  Log(line);
}
