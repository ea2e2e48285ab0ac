// The lyric file path from bytes to cursor: encoding detection and
// decoding for each code page, the LRC parser, the cursor at positions
// taken from the input, and the offset edit (whose result must parse).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lyrics/lrc_parser.h"
#include "lyrics/lyric_encoding.h"
#include "lyrics/lyric_files.h"
#include "lyrics/lyric_timeline.h"
#include "platform/code_page.h"
#include "settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (int codePage : {lumo::kCodePageUtf8, lumo::kCodePageGbk, lumo::kCodePageBig5}) {
    std::string text = lumo::DecodeLyricBytes(bytes, codePage);
    lumo::LyricLines lines;
    lumo::ParseLrc(text, codePage == lumo::kCodePageBig5 ? lumo::kCodePageGbk : codePage, &lines);
    for (const auto& [time, line] : lines) {
      if (line.text.size() > lumo::kLyricTextMaxBytes) std::abort();
      for (size_t i = 0; i < line.words.size(); ++i) {
        // Word starts lie in the text and go forward, as their times do.
        if (line.words[i].start > line.text.size()) std::abort();
        if (i > 0 && (line.words[i].start <= line.words[i - 1].start ||
                      line.words[i].time < line.words[i - 1].time)) {
          std::abort();
        }
      }
    }
  }
  lumo::DetectLyricEncoding(bytes);

  lumo::LyricTimeline timeline;
  timeline.LoadText(lumo::DecodeLyricBytes(bytes, lumo::kCodePageUtf8));
  for (size_t i = 0; i + 4 <= size && i < 64; i += 4) {
    int32_t position = static_cast<int32_t>(static_cast<uint32_t>(data[i]) << 24 |
                                            data[i + 1] << 16 | data[i + 2] << 8 | data[i + 3]);
    timeline.Advance(position, lumo::kDefaultLyricLead);
    if (!timeline.empty()) {
      // The cursor is the last line at or before position + 50, or the first.
      auto next = std::next(timeline.cursor());
      if (next != timeline.lines().end() && next->first <= int64_t{position} + 50) std::abort();
    }
  }

  int offset = 0;
  std::string shifted = lumo::ShiftOffsetInText(bytes, size % 2 ? 500 : -500, &offset);
  lumo::LyricLines lines;
  lumo::ParseLrc(lumo::DecodeLyricBytes(shifted, lumo::kCodePageUtf8), lumo::kCodePageUtf8, &lines);
  return 0;
}
