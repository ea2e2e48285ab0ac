// The remembered font matches' reader over arbitrary bytes: never a crash,
// and whatever it accepts is written back and read again as the same
// record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/font_match_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  lumo::FontMatchRecord record;
  if (!lumo::ParseFontMatches(text, &record)) return 0;
  const auto written = lumo::FormatFontMatches(record);
  if (!written) return 0;
  lumo::FontMatchRecord again;
  if (!lumo::ParseFontMatches(*written, &again) || !(again == record)) std::abort();
  return 0;
}
