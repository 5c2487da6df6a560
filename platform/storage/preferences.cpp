/*
 * Holds the preferences in a map that is filled from a JSON file on construction and written back
 * whole when a setter or a delete changes it. On disk each key leads to an object with one member
 * whose name is the kind, such as {"volume": {"int": 5}}, so an int never comes back as a float.
 * Getters read the map alone. File errors raised as StorageError end as a line in the log sink,
 * and the map goes on serving values.
 */
#include "preferences.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <span>

#include "file_io.h"
#include "storage_error.h"

namespace td {
namespace {

// Preferences are a handful of short entries; anything larger is not ours.
constexpr std::size_t kMaxFileBytes = 1 << 20;

using Json = nlohmann::ordered_json;

// JSON has no NaN or infinities; those are stored by name.
Json floatToJson(float f) {
  // The JSON library writes a non-finite number as null, which load() rejects, and one rejected
  // entry empties the whole store.
  if (std::isnan(f)) return "nan";
  if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
  // Widening to double is exact, so the cast back in load() returns the same float: 0.1f is
  // written as 0.10000000149011612 and reads as 0.1f again.
  return static_cast<double>(f);
}

}  // namespace

Preferences::Preferences(std::filesystem::path file, LogSink log)
    : file_(std::move(file)), log_(std::move(log)) {
  // The sink has to be in place before load(), which may already log.
  if (!log_) {
    log_ = [](std::string_view line) {
      std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    };
  }
  load();
}

void Preferences::load() {
  std::vector<std::byte> bytes;
  std::string reason;
  try {
    // A false return leaves the map empty and logs nothing.
    if (!readFile(file_, bytes, kMaxFileBytes)) return;
    const auto* text = reinterpret_cast<const char*>(bytes.data());
    Json doc = Json::parse(text, text + bytes.size());
    if (!doc.is_object()) throw StorageError("the top level is not an object");
    for (auto& [key, entry] : doc.items()) {
      // Exactly one member keeps the kind unambiguous: both {} and {"int": 1, "float": 2} are
      // refused.
      if (!entry.is_object() || entry.size() != 1) {
        throw StorageError("entry \"" + key +
                           "\" is not an object with one of \"string\", \"int\", \"float\"");
      }
      const std::string kind = entry.begin().key();
      const Json& v = entry.begin().value();
      if (kind == "string" && v.is_string()) {
        values_[key] = v.get<std::string>();
      } else if (kind == "int" && v.is_number_integer() && v.get<std::int64_t>() >= INT32_MIN &&
                 v.get<std::int64_t>() <= INT32_MAX) {
        // The range was checked on the 64-bit value, so 3000000000 is refused above instead of
        // being cut down by this cast.
        values_[key] = static_cast<int>(v.get<std::int64_t>());
      } else if (kind == "float" && v.is_number()) {
        // Whole numbers pass too, so {"float": 2} gives 2.0f.
        values_[key] = static_cast<float>(v.get<double>());
      } else if (kind == "float" && v.is_string() && (v == "nan" || v == "inf" || v == "-inf")) {
        values_[key] = v == "nan" ? NAN : (v == "inf" ? INFINITY : -INFINITY);
      } else {
        throw StorageError("entry \"" + key + "\" holds " + entry.dump() + ", not a string, int or float");
      }
    }
    return;
  } catch (const StorageError& e) {
    reason = e.what();
  } catch (const Json::exception& e) {
    reason = e.what();
  }
  // Entries before the bad one are already in the map; clearing them makes a load all or nothing.
  values_.clear();
  std::string line = "Cannot read the preferences " + file_.string() + ": " + reason;
  try {
    // This comes before any save, which would write over the damaged file at the same path.
    line += "; kept it as " + keepAside(file_).filename().string() + " and started empty";
  } catch (const StorageError& e) {
    line += std::string("; started empty, and ") + e.what();
  }
  log_(line);
}

void Preferences::save() {
  Json doc = Json::object();
  for (const auto& [key, value] : values_) {
    if (const auto* s = std::get_if<std::string>(&value)) {
      doc[key] = {{"string", *s}};
    } else if (const int* i = std::get_if<int>(&value)) {
      doc[key] = {{"int", *i}};
    } else {
      doc[key] = {{"float", floatToJson(std::get<float>(value))}};
    }
  }
  std::string text = doc.dump(2) + "\n";
  try {
    // A bare file name has an empty parent path, and then there is no folder to make.
    if (!file_.parent_path().empty() && !directoryExists(file_.parent_path()))
      createDirectories(file_.parent_path());
    writeFileAtomically(file_, std::as_bytes(std::span(text.data(), text.size())));
  } catch (const StorageError& e) {
    // The value stays in memory; the next change tries again.
    log_(std::string("Cannot save the preferences: ") + e.what());
  }
}

// The key is copied into a string only when it is new. The new value may be of another kind than
// the old, and the file is rewritten even when the value is equal.
void Preferences::set(std::string_view key, Value value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::move(value));
  } else {
    it->second = std::move(value);
  }
  save();
}

bool Preferences::hasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

std::string Preferences::getString(std::string_view key, std::string_view fallback) const {
  auto it = values_.find(key);
  const auto* v = it == values_.end() ? nullptr : std::get_if<std::string>(&it->second);
  return v ? *v : std::string(fallback);
}

int Preferences::getInt(std::string_view key, int fallback) const {
  auto it = values_.find(key);
  const int* v = it == values_.end() ? nullptr : std::get_if<int>(&it->second);
  return v ? *v : fallback;
}

float Preferences::getFloat(std::string_view key, float fallback) const {
  auto it = values_.find(key);
  // No conversion between kinds: a key stored by setInt() gives the fallback here.
  const float* v = it == values_.end() ? nullptr : std::get_if<float>(&it->second);
  return v ? *v : fallback;
}

void Preferences::setString(std::string_view key, std::string_view value) {
  set(key, std::string(value));
}
void Preferences::setInt(std::string_view key, int value) {
  set(key, value);
}
void Preferences::setFloat(std::string_view key, float value) {
  set(key, value);
}

void Preferences::deleteKey(std::string_view key) {
  auto it = values_.find(key);
  // A missing key changes nothing, so the file is not rewritten.
  if (it == values_.end()) return;
  values_.erase(it);
  save();
}

// The file stays and then holds an empty object.
void Preferences::deleteAll() {
  values_.clear();
  save();
}

}  // namespace td
