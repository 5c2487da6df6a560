// libFuzzer target for the save-file reader. Any input is either refused with a one-line error inside
// the input, or accepted; an accepted record must come back unchanged from the writer and the reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "game/persistence/nrbf_reader.h"
#include "game/persistence/nrbf_writer.h"
#include "game/persistence/record_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::byte> input(reinterpret_cast<const std::byte*>(data), size);
  nrbf::RecordValues values;
  try {
    values = nrbf::read(input, allRecordLayouts());
  } catch (const nrbf::Error& e) {
    if (e.offset() > size || std::strchr(e.what(), '\n') != nullptr) std::abort();
    return 0;
  }
  std::vector<std::byte> written;
  nrbf::write(values, written);
  if (!(nrbf::read(written, allRecordLayouts()) == values)) std::abort();
  return 0;
}
