// Tags written into arbitrary bytes through a real file and read back: a
// write never crashes, and after one that succeeds the file shows the new
// title whenever the tag library reads it (on damaged trees its verdict
// can turn with the offsets a write moves).
#include <cstdint>
#include <cstdlib>

#include "tags/tag_record.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const lumo::fuzz::FuzzFile song("tag-write");
  if (!song.Write(data, size)) return 0;
  lumo::TagRecord record;
  lumo::ReadTags(song.path, &record);
  record.title = "Fuzzed title";
  record.genre = "";
  const lumo::TagFieldMask fields = 1u | 1u << 6;
  if (lumo::WriteTagFields(song.path, record, fields) != 0) return 0;
  lumo::TagRecord back;
  if (lumo::ReadTags(song.path, &back) == 0 && back.title != "Fuzzed title") std::abort();
  return 0;
}
