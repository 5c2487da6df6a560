// A save record as JSON, both ways: {"class": NAME, "members": {...}} with every member by name, a
// Single also as its 32-bit pattern under "NAME.bits", the Boolean array as an array of booleans.
#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "game/persistence/nrbf_format.h"

using OrderedJson = nlohmann::ordered_json;

/// A refused JSON document; the message says which member and why.
class JsonRecordError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

OrderedJson recordToJson(const nrbf::RecordValues& values);

/// Reads `doc` (the full object or only its "members" object) as a record of `layout`. Every member
/// must be there with its type, nothing else may be; a "NAME.bits" key must agree with the number.
nrbf::RecordValues recordFromJson(const nrbf::RecordLayout& layout, const OrderedJson& doc);
