// The fix-list parser and the conversions (bytes and Unicode) over arbitrary bytes: the input
// is split at its first 0xFF byte into a fix list and a text; the text is
// converted in a buffer of its exact size (no terminator to stop at), with
// the shipped tables and with the fuzzed list.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/code_page.h"
#include "text/chinese_conversion.h"
#include "text/fix_list.h"
#include "text/text_mode.h"
#include "text/unicode_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool loaded = lumo::LoadConversionTables();
  (void)loaded;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t cut = input.find('\xFF');
  std::string_view listText = cut == std::string_view::npos ? input : input.substr(0, cut);
  std::string_view text = cut == std::string_view::npos ? input : input.substr(cut + 1);

  lumo::FixList list;
  list.Parse(listText, size % 2 ? lumo::kCodePageGbk : lumo::kCodePageBig5);

  // Heap copies of the exact size, so ASan sees any read past the end.
  std::vector<unsigned char> bytes(text.begin(), text.end());
  if (!bytes.empty()) {
    std::vector<unsigned char> copy = bytes;
    list.Apply(copy.data(), copy.size());
    copy = bytes;
    lumo::GbkToBig5(reinterpret_cast<char*>(copy.data()), copy.size());
    copy = bytes;
    lumo::Big5ToGbk(reinterpret_cast<char*>(copy.data()), copy.size());
  }
  std::string owned(text);
  lumo::GbkToBig5(owned);
  lumo::Big5ToGbk(owned);
  lumo::IsUtf8(text);
  // The Unicode conversions and a name's shown form take any bytes.
  lumo::ToSimplified(lumo::ToTraditional(text));
  lumo::PathTextShown(text);
  return 0;
}
