// The tag writer's rewrite of a "moov" box, and the offset moves of the
// boxes after it, on arbitrary bytes: the input from its first "moov".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tags/mp4_tag_rewrite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  size_t name = bytes.find("moov");
  std::string_view moov =
      name != std::string_view::npos && name >= 4 ? bytes.substr(name - 4) : bytes;
  std::vector<lumo::Mp4TextItem> items = {
      {"\251nam", "A title"}, {"\251ART", ""}, {"\251gen", "Genre"}};
  std::string out;
  uint64_t used = 0;
  if (lumo::RewriteMoovItems(moov, 100, items, {"gnre"}, &out, &used)) {
    std::string again;
    lumo::RewriteMoovItems(out, 100, items, {"gnre"}, &again, &used);
  }
  std::string box(bytes);
  lumo::MoveFragmentOffsets(&box, size / 3, -7);
  lumo::MoveFragmentOffsets(&box, 0, 1000);
  return 0;
}
