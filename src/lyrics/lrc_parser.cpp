#include "lyrics/lrc_parser.h"

#include <cstdlib>

#include "platform/code_page.h"
#include "text/chinese_conversion.h"

namespace lumo {

namespace {

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The end of the line's leading tags (0 when it has none), and each tag's
// content through `visit`, which returns false to stop.
template <typename Visit>
size_t LeadingTags(std::string_view line, Visit visit) {
  size_t end = 0;
  while (end < line.size() && line[end] == '[') {
    size_t close = line.find(']', end + 1);
    if (close == std::string_view::npos) break;
    if (!visit(line.substr(end + 1, close - end - 1))) return std::string_view::npos;
    end = close + 1;
  }
  return end;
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

namespace {

// The offset tag's value in centiseconds: atoi from the eighth byte, in
// milliseconds, divided by ten toward zero.
int32_t OffsetValue(std::string_view content) {
  if (content.size() < 8) return 0;
  std::string digits(content.substr(7));
  long ms = std::strtol(digits.c_str(), nullptr, 10);
  if (ms > INT32_MAX) ms = INT32_MAX;
  if (ms < INT32_MIN) ms = INT32_MIN;
  return static_cast<int32_t>(ms / 10);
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
      text.remove_suffix(3);  // U+3000, the full-width space in UTF-8
      continue;
    }
    if (!doubleByte || text.size() < 2) return text;
    // The last character: walk from the start, stepping over pairs.
    size_t i = 0, last = 0;
    while (i < text.size()) {
      last = i;
      i += IsLeadByte(codePage, static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    }
    if (text.size() - last == 2 && static_cast<unsigned char>(text[last]) == 0xA1 &&
        static_cast<unsigned char>(text[last + 1]) == 0xA1) {
      text.remove_suffix(2);
      continue;
    }
    return text;
  }
}

int32_t Saturate(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

}  // namespace

bool ParseTimeTag(std::string_view c, int32_t* centiseconds) {
  if (c.size() < 3 || c[0] < '0' || c[0] > '9' || c[2] != ':') return false;
  if (c.size() != 5 && c.size() < 8) return false;
  auto d = [&](size_t i) { return static_cast<int32_t>(static_cast<unsigned char>(c[i])) - '0'; };
  int32_t value = (10 * d(0) + d(1)) * 6000 + (10 * d(3) + d(4)) * 100;
  if (c.size() >= 8) value += 10 * d(6) + d(7);
  *centiseconds = value;
  return true;
}

void ParseLrc(std::string_view text, int codePage, LyricLines* lines) {
  text = text.substr(0, text.find('\0'));
  int32_t offset = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && IsLineBreak(text[pos])) ++pos;
    size_t end = pos;
    while (end < text.size() && !IsLineBreak(text[end])) ++end;
    std::string_view line = text.substr(pos, end - pos);
    pos = end;
    if (line.empty() || line[0] != '[') continue;

    if (line.back() == ']') {
      // A tag line: time tags until the first other tag; an ID tag first.
      size_t tagsEnd = LeadingTags(line, [](std::string_view) { return true; });
      std::string_view lyric = line.substr(tagsEnd);
      bool first = true;
      LeadingTags(line, [&](std::string_view content) {
        int32_t time;
        if (ParseTimeTag(content, &time)) {
          lines->emplace(Saturate(int64_t{time} - offset),
                         CutAtCharBoundary(lyric, kLyricTextMaxBytes, codePage));
          first = false;
          return true;
        }
        if (first && IsOffsetTag(content)) {
          offset = OffsetValue(content);
        }
        return false;
      });
      continue;
    }

    // A lyric line.
    size_t tagsEnd = LeadingTags(line, [](std::string_view) { return true; });
    if (tagsEnd == 0) continue;
    std::string lyric(TrimTrailingBlanks(line.substr(tagsEnd), codePage));
    if (codePage == kCodePageBig5) GbkToBig5(lyric);
    lyric = CutAtCharBoundary(lyric, kLyricTextMaxBytes, codePage);
    LeadingTags(line, [&](std::string_view content) {
      int32_t time;
      if (ParseTimeTag(content, &time)) lines->emplace(Saturate(int64_t{time} - offset), lyric);
      return true;
    });
  }
}

}  // namespace lumo
