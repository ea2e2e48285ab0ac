// The two lyrics sites' page parsers over arbitrary pages. The first byte
// gives the search word's length (0 to 15), the word follows, the rest is
// the page. No read outside the page, and every hit keeps the rules: its
// title begins with the word, and no text is longer than the kept maximum.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "lyrics/lyric_sites.h"

namespace {

void Check(const std::vector<lumo::LyricHit>& hits, std::string_view word) {
  for (const lumo::LyricHit& hit : hits) {
    if (hit.title.compare(0, word.size(), word) != 0) std::abort();
    if (hit.id.size() > lumo::kMaxLyricText || hit.title.size() > lumo::kMaxLyricText ||
        hit.artist.size() > lumo::kMaxLyricText) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t wordLength = data[0] % 16;
  if (wordLength + 1 > size) return 0;
  // Heap copies of the exact size, so ASan sees any read past their ends.
  std::string word(reinterpret_cast<const char*>(data + 1), wordLength);
  std::string page(reinterpret_cast<const char*>(data + 1 + wordLength), size - 1 - wordLength);
  if (word.empty()) word = "M";
  std::vector<lumo::LyricHit> hits;
  lumo::ParseSiteA(word, page, "https://a.example", &hits);
  Check(hits, word);
  hits.clear();
  lumo::ParseSiteB(word, page, &hits);
  Check(hits, word);
  return 0;
}
