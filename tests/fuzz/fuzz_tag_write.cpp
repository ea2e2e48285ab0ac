// Tags written into arbitrary bytes through a real file and read back: a
// write never crashes, and after one that succeeds the box tree, walked by
// the size rules every reader shares, holds the new title where readers
// look for it (moov/udta/meta/ilst/"©nam"/data).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_file.h"
#include "mp4/box_walker.h"
#include "platform/input_file.h"
#include "tags/tag_record.h"

namespace {

using lumo::mp4::Box;
using lumo::mp4::BoxWalker;
using lumo::mp4::Cursor;

// The body of the first whole child named `name` in `range`.
bool Child(Cursor range, std::string_view name, Cursor* body) {
  BoxWalker walker(range);
  Box box;
  while (walker.Next(&box) && box.whole) {
    if (std::string_view(box.header.name, 4) == name) {
      *body = box.body;
      return true;
    }
  }
  return false;
}

// The text of the title item, as a reader walks to it.
std::string TitleOf(const std::string& file) {
  Cursor c(reinterpret_cast<const uint8_t*>(file.data()), file.size());
  Cursor moov = c, udta = c, meta = c, ilst = c, item = c, data = c;
  if (!Child(c, "moov", &moov) || !Child(moov, "udta", &udta) || !Child(udta, "meta", &meta)) {
    return {};
  }
  if (meta.Remaining() >= 8 &&
      std::string_view(reinterpret_cast<const char*>(meta.Here()) + 4, 4) != "hdlr") {
    meta.Skip(4);  // a full box: version and flags first
  }
  if (!Child(meta, "ilst", &ilst) || !Child(ilst, "\251nam", &item) ||
      !Child(item, "data", &data)) {
    return {};
  }
  data.Skip(8);  // type and locale
  return std::string(reinterpret_cast<const char*>(data.Here()), data.Remaining());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const lumo::fuzz::FuzzFile song("tag-write");
  if (!song.Write(data, size)) return 0;
  lumo::TagRecord record;
  lumo::ReadTags(song.path, &record);
  record.title = "Fuzzed title";
  record.genre = "";
  if (lumo::WriteTagFields(song.path, record, 1u | 1u << 6) != 0) return 0;
  std::string written;
  if (!lumo::ReadFileBytes(song.path, &written) || TitleOf(written) != "Fuzzed title") std::abort();
  lumo::ReadTags(song.path, &record);
  return 0;
}
