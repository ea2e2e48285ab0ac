// The lyrics service's record reader over arbitrary bytes, and the lyric
// file made from what it read: never a crash, never an exception.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "lyrics/lrclib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  lumo::LrclibRecord record;
  if (lumo::ParseLrclibRecord(text, &record)) lumo::LrclibLyricFile(record, 200);
  std::vector<lumo::LrclibRecord> records;
  if (lumo::ParseLrclibRecords(text, &records)) {
    lumo::LrclibOnlyMatch(records, 200);
    for (const auto& r : records) lumo::LrclibLyricFile(r, 0);
  }
  return 0;
}
