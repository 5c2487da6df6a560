// The reference save files in tests/fixtures/nrbf and their manifest.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// Loads the reference save files whole, as raw bytes or as the parsed manifest, by name under the
// nrbf folder of TUGDOLL_FIXTURES_DIR.
inline std::filesystem::path fixtureDir() {
  return std::filesystem::path(TUGDOLL_FIXTURES_DIR) / "nrbf";
}

inline std::vector<std::byte> readBytes(const std::filesystem::path& p) {
  // Binary mode keeps every byte as stored; a file that does not open gives an empty vector, not
  // an error.
  std::ifstream in(p, std::ios::binary);
  std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::byte> out(chars.size());
  for (std::size_t i = 0; i < chars.size(); ++i) out[i] = static_cast<std::byte>(chars[i]);
  return out;
}

inline nlohmann::json manifest() {
  std::ifstream in(fixtureDir() / "MANIFEST.json");
  return nlohmann::json::parse(in);
}

inline std::vector<std::byte> fixture(const std::string& name) {
  return readBytes(fixtureDir() / name);
}
