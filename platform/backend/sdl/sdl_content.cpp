#include "platform/backend/sdl/sdl_content.h"

#include <SDL.h>

namespace td {

std::optional<std::string> SdlContent::read(const std::string& path) const {
  if (path.empty() || path.back() == '/') return std::nullopt;
  const std::string file = root_.empty() ? path : root_ + "/" + path;
  SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
  if (!rw) return std::nullopt;
  const Sint64 size = SDL_RWsize(rw);
  // A folder opens as a stream of unknown (or zero) size on some systems; packed assets always know theirs.
  if (size < 0 || static_cast<Uint64>(size) > kMaxFileBytes) {
    SDL_RWclose(rw);
    return std::nullopt;
  }
  std::string bytes(static_cast<size_t>(size), '\0');
  const size_t got = size > 0 ? SDL_RWread(rw, bytes.data(), 1, bytes.size()) : 0;
  SDL_RWclose(rw);
  if (got != bytes.size()) return std::nullopt;
  return bytes;
}

}  // namespace td
