/*
 * Reads content files whole, from a folder or from memory. A failure comes back as an empty
 * result, which open() turns into a null stream.
 */
#include "platform/core/content_reader.h"

#include <fstream>
#include <sstream>

namespace td {

std::unique_ptr<std::istream> ContentReader::open(const std::string& path) const {
  std::optional<std::string> bytes = read(path);
  if (!bytes) return nullptr;
  // The stream holds the bytes itself, so it does not depend on the reader.
  return std::make_unique<std::istringstream>(std::move(*bytes), std::ios::binary);
}

std::optional<std::string> FolderContent::read(const std::string& path) const {
  const std::filesystem::path file = root_ / path;
  std::error_code ec;
  // A folder opens as a stream on some systems and reads as nothing; it is not a file of content.
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  const auto size = std::filesystem::file_size(file, ec);
  // Checked before the buffer is allocated; a file of exactly 64 MiB still passes.
  if (ec || size > kMaxFileBytes) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  // A file that shrank after it was measured is refused rather than returned with zeros at its
  // end.
  if (static_cast<std::uintmax_t>(in.gcount()) != size) return std::nullopt;
  return bytes;
}

std::optional<std::string> MemoryContent::read(const std::string& path) const {
  auto it = files_.find(path);
  if (it == files_.end()) return std::nullopt;
  return it->second;
}

}  // namespace td
