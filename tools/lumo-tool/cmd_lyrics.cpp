// lyrics: the timeline the player builds from a lyric file.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "command.h"
#include "lyrics/lyric_encoding.h"
#include "lyrics/lyric_timeline.h"
#include "platform/code_page.h"
#include "settings/settings.h"
#include "text/chinese_conversion.h"
#include "text/text_mode.h"

namespace lumo::tool {
namespace {

// Texts are shown as the player shows them: in traditional characters
// when the listener's language asks for them (the text mode "auto").
bool traditional = false;

void PrintEntry(int32_t time, const std::string& text) {
  std::printf("%d\t", time);
  const std::string shown = TextForLocale(traditional ? ToTraditional(text) : text);
  std::fwrite(shown.data(), 1, shown.size(), stdout);
  std::printf("\n");
}

// The line, with --words its word times ("<TAB>CENTISECONDS<TAB>WORD",
// the last word running to the end of the text), then its translations.
void PrintLine(int32_t time, const LyricLine& line, bool words) {
  PrintEntry(time, line.text);
  for (size_t i = 0; words && i < line.words.size(); ++i) {
    size_t start = line.words[i].start;
    size_t end = i + 1 < line.words.size() ? line.words[i + 1].start : line.text.size();
    std::printf("\t");
    PrintEntry(line.words[i].time, line.text.substr(start, end - start));
  }
  for (const std::string& translation : line.translations) PrintEntry(time, translation);
}

// Prints every entry as "CENTISECONDS<TAB>TEXT" in time order, texts in the
// locale's code page, a line's translations after it under the same time;
// with --at, only the entry Advance picks for that position (nothing for
// an empty timeline). With --words, each line's word times after it. With
// --encoding, the detected encoding's name first. Status 1 when the file
// cannot be read.
int RunLyrics(const Args& args) {
  if (args.empty()) return Usage("lyrics");
  std::string path;
  bool at = false, encoding = false, words = false;
  double seconds = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    if (!args.IsOption(i)) {
      if (!path.empty()) return Usage("lyrics");
      path = args[i];
    } else if (args[i] == "--at" && i + 1 < args.size()) {
      char* end = nullptr;
      seconds = std::strtod(args[++i].c_str(), &end);
      if (end == args[i].c_str() || *end != '\0' || !std::isfinite(seconds)) return Usage("lyrics");
      at = true;
    } else if (args[i] == "--encoding") {
      encoding = true;
    } else if (args[i] == "--words") {
      words = true;
    } else {
      return Usage("lyrics");
    }
  }
  if (path.empty()) return Usage("lyrics");
  std::string bytes;
  if (!ReadLyricBytes(path, &bytes)) return Fail(path + ": cannot read the lyric file", 1);
  traditional = IsTraditionalMode(TextMode::kAuto, LocaleLanguageName(), LocaleCodePage());
  if (traditional || AnsiCodePage() == kCodePageBig5) LoadConversionTables();
  if (encoding) std::printf("encoding=%s\n", LyricEncodingName(DetectLyricEncoding(bytes)));
  LyricTimeline timeline;
  timeline.LoadText(DecodeLyricBytes(bytes, AnsiCodePage()));
  if (!at) {
    for (const auto& [time, line] : timeline.lines()) PrintLine(time, line, words);
    return 0;
  }
  if (timeline.empty()) return 0;
  double cs = std::floor(seconds * 100 + 1e-6);
  cs = cs > INT32_MAX - 100 ? INT32_MAX - 100 : cs < INT32_MIN ? INT32_MIN : cs;
  timeline.Advance(static_cast<int32_t>(cs), kDefaultLyricLead);  // no settings file is read
  PrintEntry(timeline.cursor()->first, timeline.cursor()->second.text);
  return 0;
}

ToolCommand lyrics{"lyrics", "FILE.lrc [--at SECONDS] [--encoding] [--words]",
                   "print the lyric timeline of FILE (or the line at SECONDS)", &RunLyrics};

}  // namespace
}  // namespace lumo::tool
