#include "lyrics/lrc_parser.h"

#include <algorithm>
#include <cstdlib>

#include "platform/code_page.h"
#include "text/chinese_conversion.h"

namespace lumo {

const std::string& LyricLine::Translation() const {
  static const std::string kNone;
  for (const std::string& t : translations) {
    if (!t.empty() && t != text) return t;
  }
  return kNone;
}

namespace {

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The digits from `*pos` on (at most `maxDigits`): their value, `*pos`
// moved past them; the number of digits read.
size_t ReadDigits(std::string_view s, size_t* pos, size_t maxDigits, int64_t* value) {
  size_t start = *pos;
  *value = 0;
  while (*pos < s.size() && IsDigit(s[*pos]) && *pos - start < maxDigits) {
    *value = *value * 10 + (s[*pos] - '0');
    ++*pos;
  }
  return *pos - start;
}

// A time tag's content in milliseconds: "m+:ss", "m+:ss.f{1,3}" or
// "m+:ss:f{1,2}", digits only.
bool ParseTimeMs(std::string_view c, int64_t* ms) {
  size_t pos = 0;
  int64_t minutes = 0, seconds = 0, fraction = 0;
  if (ReadDigits(c, &pos, 9, &minutes) == 0 || pos >= c.size() || c[pos] != ':') return false;
  ++pos;
  if (ReadDigits(c, &pos, 2, &seconds) != 2) return false;
  int64_t scale = 1000;  // milliseconds per unit of the fraction
  if (pos < c.size()) {
    char separator = c[pos++];
    size_t maxDigits = separator == '.' ? 3 : separator == ':' ? 2 : 0;
    size_t count = maxDigits == 0 ? 0 : ReadDigits(c, &pos, maxDigits, &fraction);
    if (count == 0 || pos != c.size()) return false;
    scale = count == 1 ? 100 : count == 2 ? 10 : 1;
  }
  *ms = minutes * 60000 + seconds * 1000 + fraction * scale;
  return true;
}

int32_t Saturate(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

// Milliseconds to centiseconds, to the nearest (halves up).
int32_t CentisecondsOf(int64_t ms) {
  int64_t shifted = ms + 5;
  int64_t cs = shifted / 10;
  if (shifted % 10 != 0 && shifted < 0) --cs;
  return Saturate(cs);
}

// The offset tag's value in milliseconds: strtol after "offset:".
int64_t OffsetValue(std::string_view content) {
  if (content.size() < 8) return 0;
  std::string digits(content.substr(7));
  long long ms = std::strtoll(digits.c_str(), nullptr, 10);
  return ms > INT32_MAX ? INT32_MAX : ms < INT32_MIN ? INT32_MIN : ms;
}

// The bytes of one full-width space at the start of `text` (0 when it does
// not begin with one): U+3000 in UTF-8, 0xA1 0xA1 in GBK and BIG5.
size_t FullWidthSpaceAt(std::string_view text, int codePage) {
  if (codePage == kCodePageUtf8) return text.substr(0, 3) == "\xE3\x80\x80" ? 3 : 0;
  bool doubleByte = codePage == kCodePageGbk || codePage == kCodePageBig5;
  return doubleByte && text.substr(0, 2) == "\xA1\xA1" ? 2 : 0;
}

size_t AsciiBlanks(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  return pos;
}

size_t LeadingBlanks(std::string_view text, int codePage) {
  size_t pos = 0;
  for (;;) {
    if (pos < text.size() && IsBlank(text[pos])) {
      ++pos;
    } else if (size_t n = FullWidthSpaceAt(text.substr(pos), codePage)) {
      pos += n;
    } else {
      return pos;
    }
  }
}

// Drops trailing ASCII spaces and whole full-width spaces (0xA1 0xA1 in
// GBK and BIG5, a trail byte never taken for a lead byte; U+3000 in UTF-8).
std::string_view TrimTrailingBlanks(std::string_view text, int codePage) {
  bool doubleByte = codePage == kCodePageGbk || codePage == kCodePageBig5;
  for (;;) {
    if (!text.empty() && text.back() == ' ') {
      text.remove_suffix(1);
      continue;
    }
    if (codePage == kCodePageUtf8 && text.size() >= 3 &&
        text.substr(text.size() - 3) == "\xE3\x80\x80") {
      text.remove_suffix(3);
      continue;
    }
    if (!doubleByte || text.size() < 2) return text;
    // The last character: walk from the start, stepping over pairs.
    size_t i = 0, last = 0;
    while (i < text.size()) {
      last = i;
      i += IsLeadByte(codePage, static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    }
    if (text.size() - last == 2 && text.substr(last) == "\xA1\xA1") {
      text.remove_suffix(2);
      continue;
    }
    return text;
  }
}

// A lyric text with its word stamps taken out: the stamps' times (as
// given, milliseconds) and where in the text each one stood.
struct StampedText {
  std::string text;
  std::vector<std::pair<int64_t, size_t>> stamps;
};

// Takes the "<m:ss.f>" stamps out of `raw`. A blank after a stamp that
// follows a blank (or the start) goes with it, so " <a> one <b> two"
// reads " one two".
StampedText TakeWordStamps(std::string_view raw) {
  StampedText out;
  size_t i = 0;
  while (i < raw.size()) {
    if (raw[i] == '<') {
      size_t close = raw.find('>', i + 1);
      int64_t ms = 0;
      if (close != std::string_view::npos && ParseTimeMs(raw.substr(i + 1, close - i - 1), &ms)) {
        out.stamps.emplace_back(ms, out.text.size());
        i = close + 1;
        if (out.text.empty() || IsBlank(out.text.back())) {
          while (i < raw.size() && IsBlank(raw[i])) ++i;
        }
        continue;
      }
    }
    out.text.push_back(raw[i++]);
  }
  return out;
}

// The shown form of a stamped text: blanks trimmed, traditional mode's
// conversion, the length limit; the stamps' places follow.
void FinishText(StampedText* t, int codePage) {
  size_t lead = LeadingBlanks(t->text, codePage);
  std::string text(TrimTrailingBlanks(std::string_view(t->text).substr(lead), codePage));
  if (codePage == kCodePageBig5) GbkToBig5(text);
  t->text = CutAtCharBoundary(text, kLyricTextMaxBytes, codePage);
  for (auto& stamp : t->stamps) {
    stamp.second = stamp.second < lead ? 0 : stamp.second - lead;
    if (stamp.second > t->text.size()) stamp.second = t->text.size();
  }
}

// One parsed line's texts and times, ready to become entries.
struct LineEntries {
  StampedText text;
  std::vector<int64_t> times;  // milliseconds as written
  int64_t offsetMs = 0;        // the offset that applies to them
};

// The word times of the entry at `entryMs` (as written): stamps count
// from the line's first time when all of them lie before it; otherwise
// they move with the entry. Text before the first stamp starts with the
// line.
std::vector<LyricWord> WordsOf(const LineEntries& e, int64_t entryMs) {
  std::vector<LyricWord> words;
  if (e.text.stamps.empty()) return words;
  int64_t first = e.times.front(), latest = INT64_MIN;
  for (const auto& stamp : e.text.stamps) latest = std::max(latest, stamp.first);
  int64_t shift = latest < first ? entryMs : entryMs - first;
  if (e.text.stamps.front().second > 0) words.push_back({CentisecondsOf(entryMs - e.offsetMs), 0});
  for (const auto& [ms, start] : e.text.stamps) {
    LyricWord w{CentisecondsOf(ms + shift - e.offsetMs), static_cast<uint32_t>(start)};
    if (!words.empty() && w.time < words.back().time) w.time = words.back().time;
    if (!words.empty() && words.back().start == w.start) {
      words.back().time = w.time;
    } else {
      words.push_back(w);
    }
  }
  return words;
}

// The first text of a time is its line, later ones its translations; an
// empty first text (a line of bare times) gives way to the first real one.
void AddEntry(LyricLines* lines, int32_t time, const std::string& text,
              std::vector<LyricWord> words) {
  auto [it, fresh] = lines->try_emplace(time);
  LyricLine& line = it->second;
  if (fresh) {
    line.text = text;
    line.words = std::move(words);
  } else if (line.text.empty() && line.translations.empty() && !text.empty()) {
    line.translations.emplace_back();
    line.text = text;
    line.words = std::move(words);
  } else {
    line.translations.push_back(text);
  }
}

void AddEntries(const LineEntries& e, LyricLines* lines) {
  for (int64_t ms : e.times) {
    AddEntry(lines, CentisecondsOf(ms - e.offsetMs), e.text.text, WordsOf(e, ms));
  }
}

// The leading tags' contents and the end of the last one. Blanks may
// stand before a time tag that follows another tag.
size_t LeadingTags(std::string_view line, std::vector<std::string_view>* tags) {
  size_t end = 0;
  for (;;) {
    size_t at = end;
    if (!tags->empty()) {
      while (at < line.size() && IsBlank(line[at])) ++at;
    }
    if (at >= line.size() || line[at] != '[') return end;
    size_t close = line.find(']', at + 1);
    if (close == std::string_view::npos) return end;
    std::string_view content = line.substr(at + 1, close - at - 1);
    int64_t ms = 0;
    if (at != end && !ParseTimeMs(content, &ms)) return end;
    tags->push_back(content);
    end = close + 1;
  }
}

struct ParseContext {
  int codePage;
  int64_t offsetMs = 0;
  LyricLines* lines;
};

// A line of tags alone: its time tags up to the first other tag, with an
// empty text; an offset tag first sets the offset.
void ParseTagLine(const std::vector<std::string_view>& tags, ParseContext& context) {
  LineEntries entries;
  for (std::string_view content : tags) {
    int64_t ms = 0;
    if (!ParseTimeMs(content, &ms)) {
      if (entries.times.empty() && IsOffsetTag(content)) context.offsetMs = OffsetValue(content);
      break;
    }
    entries.times.push_back(ms);
  }
  entries.offsetMs = context.offsetMs;
  AddEntries(entries, context.lines);
}

void ParseLine(std::string_view line, ParseContext& context) {
  line.remove_prefix(AsciiBlanks(line));
  if (line.empty()) return;
  LineEntries entries;
  entries.offsetMs = context.offsetMs;
  if (line[0] == '<') {
    // A line of word stamps only: its first stamp is its time.
    entries.text = TakeWordStamps(line);
    if (entries.text.stamps.empty() || entries.text.stamps.front().second != 0) return;
    entries.times.push_back(entries.text.stamps.front().first);
  } else {
    std::vector<std::string_view> tags;
    size_t end = LeadingTags(line, &tags);
    if (tags.empty()) return;
    std::string_view rest = line.substr(end);
    if (AsciiBlanks(rest) == rest.size()) return ParseTagLine(tags, context);
    for (std::string_view content : tags) {
      int64_t ms = 0;
      if (ParseTimeMs(content, &ms)) entries.times.push_back(ms);
    }
    if (entries.times.empty()) return;
    entries.text = TakeWordStamps(rest);
  }
  FinishText(&entries.text, context.codePage);
  AddEntries(entries, context.lines);
}

}  // namespace

bool IsOffsetTag(std::string_view content) {
  static constexpr char kName[] = "offset:";
  if (content.size() < sizeof kName - 1) return false;
  for (size_t i = 0; i < sizeof kName - 1; ++i) {
    if (Lower(content[i]) != kName[i]) return false;
  }
  return true;
}

bool ParseTimeTag(std::string_view content, int32_t* centiseconds) {
  int64_t ms = 0;
  if (!ParseTimeMs(content, &ms)) return false;
  *centiseconds = CentisecondsOf(ms);
  return true;
}

void ParseLrc(std::string_view text, int codePage, LyricLines* lines) {
  text = text.substr(0, text.find('\0'));
  ParseContext context{codePage, 0, lines};
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && IsLineBreak(text[pos])) ++pos;
    size_t end = pos;
    while (end < text.size() && !IsLineBreak(text[end])) ++end;
    ParseLine(text.substr(pos, end - pos), context);
    pos = end;
  }
}

}  // namespace lumo
