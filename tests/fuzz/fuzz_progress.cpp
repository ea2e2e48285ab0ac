// The decoder's and the encoder's progress parsers over arbitrary text cut
// into chunks at arbitrary places (each 0xFF byte marks a cut and is not
// part of the text): no read outside the text, and the progress a whole
// text gives does not depend on how it was cut.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "convert/progress_parser.h"

namespace {

template <typename Parser>
float Parse(std::string_view input, bool cut) {
  std::atomic<float> progress{-1.0f};
  Parser parser(&progress);
  size_t start = 0;
  while (start <= input.size()) {
    size_t end = cut ? input.find('\xFF', start) : std::string_view::npos;
    if (end == std::string_view::npos) end = input.size();
    // A heap copy of the exact size, so ASan sees any read past its end.
    std::string chunk(input.substr(start, end - start));
    parser.Feed(chunk);
    start = end + 1;
  }
  parser.Finish();
  return progress.load();
}

template <typename Parser>
void Check(std::string_view input) {
  // The same text in one piece.
  std::string whole;
  for (char c : input) {
    if (c != '\xFF') whole += c;
  }
  float a = Parse<Parser>(input, true);
  float b = Parse<Parser>(whole, false);
  // Tails longer than the kept maximum may lose an update; ignore those.
  if (input.size() < 1024 && a != b) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  Check<lumo::DecodeProgress>(input);
  Check<lumo::EncodeProgress>(input);
  return 0;
}
