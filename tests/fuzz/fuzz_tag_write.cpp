// Tags written into arbitrary bytes through a real file and read back: a
// write never crashes, and a write that succeeds reads back as written.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tags/tag_record.h"

namespace {

// The file the tags go into, in the temporary folder; removed when the
// fuzzer ends.
struct SongFile {
  std::string path = (std::filesystem::temp_directory_path() /
                      ("lumo-fuzz-tag-write-" + std::to_string(getpid()) + ".m4a"))
                         .string();
  ~SongFile() { std::remove(path.c_str()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const SongFile song;
  std::FILE* f = std::fopen(song.path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  lumo::TagRecord record;
  lumo::ReadTags(song.path, &record);
  record.title = "Fuzzed title";
  record.genre = "";
  if (lumo::WriteTagFields(song.path, record, 1u | 1u << 6) != 0) return 0;
  lumo::TagRecord back;
  if (lumo::ReadTags(song.path, &back) != 0 || back.title != "Fuzzed title") std::abort();
  return 0;
}
