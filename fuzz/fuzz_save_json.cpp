// libFuzzer target for the JSON side of tugdoll-save. A document is either refused with a one-line
// error, or read as a record; an accepted record must come back unchanged through the save file
// (writer and reader) and through the JSON that dump prints.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "apps/tugdoll-save/record_json.h"
#include "game/persistence/nrbf_reader.h"
#include "game/persistence/nrbf_writer.h"
#include "game/persistence/record_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  OrderedJson doc;
  try {
    doc = OrderedJson::parse(data, data + size);
  } catch (const OrderedJson::exception&) {
    return 0;
  }
  for (const nrbf::RecordLayout* layout : allRecordLayouts()) {
    nrbf::RecordValues values;
    try {
      values = recordFromJson(*layout, doc);
    } catch (const JsonRecordError& e) {
      if (std::string(e.what()).find('\n') != std::string::npos) std::abort();
      continue;
    }
    std::vector<std::byte> stream;
    nrbf::write(values, stream);
    if (!(nrbf::read(stream, allRecordLayouts()) == values)) std::abort();
    if (!(recordFromJson(*layout, recordToJson(values)) == values)) std::abort();
  }
  return 0;
}
