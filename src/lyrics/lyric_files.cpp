#include "lyrics/lyric_files.h"

#include <cstdio>
#include <cstdlib>

#include "lyrics/lrc_parser.h"
#include "lyrics/lyric_timeline.h"
#include "lyrics/lyric_window.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "text/lyric_store.h"

namespace lumo {

namespace {

constexpr const char* kCaption = "Lumo";

std::string NameAfterSlash(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

char Lower(char32_t c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
}

template <typename Unit>
std::basic_string<Unit> Ascii(const std::string& s) {
  return std::basic_string<Unit>(s.begin(), s.end());
}

template <typename Unit>
bool IsBreak(Unit c) {
  return c == '\r' || c == '\n';
}

// The content of the tag a line starts with, its characters beyond ASCII
// as 0x80; empty when the line starts with no tag.
template <typename Unit>
std::string FirstTagContent(const std::basic_string<Unit>& line) {
  std::string content;
  if (!line.empty() && line[0] == '[') {
    for (size_t i = 1; i < line.size() && line[i] != ']'; ++i) {
      content.push_back(line[i] < 0x80 ? static_cast<char>(line[i]) : '\x80');
    }
  }
  return content;
}

// The edit line by line: every offset line moved by `deltaMs`; what it
// saw tells whether an offset came before the first timed line.
template <typename Unit>
struct OffsetShift {
  using String = std::basic_string<Unit>;
  int deltaMs;
  bool timedSeen = false, offsetFirst = false, haveFirst = false;
  int firstOffset = 0;

  String EditLine(const String& line) {
    const std::string content = FirstTagContent(line);
    if (!line.empty() && line.back() == ']' && IsOffsetTag(content)) {
      int old = content.size() >= 8 ? std::atoi(content.c_str() + 7) : 0;
      int now = old + deltaMs;
      if (!timedSeen) offsetFirst = true;
      if (!haveFirst) firstOffset = now, haveFirst = true;
      return Ascii<Unit>("[offset:" + std::to_string(now) + "]");
    }
    int32_t time;
    if (!content.empty() && line.find(']') != String::npos && ParseTimeTag(content, &time)) {
      timedSeen = true;
    }
    return line;
  }
};

// The edit over code units: bytes, or UTF-16 units. A text whose first
// offset does not come before its timed lines gets one at its start.
template <typename Unit>
std::basic_string<Unit> ShiftOffset(const std::basic_string<Unit>& text, int deltaMs,
                                    int* newOffsetMs) {
  using String = std::basic_string<Unit>;
  OffsetShift<Unit> shift{.deltaMs = deltaMs};
  String out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = pos;
    while (end < text.size() && !IsBreak(text[end])) ++end;
    out += shift.EditLine(text.substr(pos, end - pos));
    size_t next = end;
    while (next < text.size() && IsBreak(text[next])) ++next;
    out += text.substr(end, next - end);
    pos = next;
  }
  if (!shift.offsetFirst) {
    String lineBreak =
        text.find(Ascii<Unit>("\r\n")) != String::npos || text.find('\n') == String::npos
            ? Ascii<Unit>("\r\n")
            : Ascii<Unit>("\n");
    out = Ascii<Unit>("[offset:" + std::to_string(deltaMs) + "]") + lineBreak + out;
    shift.firstOffset = deltaMs;
  }
  *newOffsetMs = shift.firstOffset;
  return out;
}

}  // namespace

bool IsLyricFileName(const std::string& path) {
  std::string name = NameAfterSlash(path);
  size_t dot = name.rfind('.');
  // Needs the dot and three more characters. Anything after those is ignored, so "a.lrcx" passes
  // too.
  if (dot == std::string::npos || name.size() - dot < 4) return false;
  return Lower(name[dot + 1]) == 'l' && Lower(name[dot + 2]) == 'r' && Lower(name[dot + 3]) == 'c';
}

bool ImportLyricFile(LyricState& lyrics, const std::string& lyricsDir,
                     const std::string& droppedPath, const std::string& songPath) {
  // The name is the file system's bytes: only its shown form joins the text.
  std::string question =
      Utf8ToAnsi("确定是 \"") + PathTextShown(NameAfterSlash(songPath)) + Utf8ToAnsi("\" 的歌词 ?");
  if (!AskYesNo(question, kCaption)) return false;
  std::string target = LyricFilePath(lyricsDir, songPath);
  std::string bytes;
  if (!ReadLyricBytes(droppedPath, &bytes)) return false;
  bool inUtf8 = false;
  LyricStoreResult stored = StoreLyricText(bytes, target, &inUtf8);
  if (stored == LyricStoreResult::kNotUnicode && !ReplaceFileContents(target, bytes)) return false;
  if (stored == LyricStoreResult::kWriteFailed) return false;
  // The locale's code page could not hold every character: the file is
  // UTF-8 instead, and the listener is told.
  if (inUtf8) ShowLyricMessageUtf8(lyrics, kStoredInUtf8Note);
  lyrics.reloadLyrics = 1;
  return true;
}

bool RemoveLyricFile(const std::string& lyricsDir, const std::string& songPath) {
  std::string path = LyricFilePath(lyricsDir, songPath);
  std::string question =
      Utf8ToAnsi("确定删除 \"") + PathTextShown(NameAfterSlash(path)) + Utf8ToAnsi("\" 歌词 ?");
  if (!AskYesNo(question, kCaption)) return false;
  return std::remove(path.c_str()) == 0;
}

std::string ShiftOffsetInText(std::string_view bytes, int deltaMs, int* newOffsetMs) {
  bool le = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
  bool be = bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF';
  if (!le && !be) {
    // The signature is set aside so that the first line begins with its '[' and a new offset line
    // lands behind the signature, not before it.
    size_t bom = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    return std::string(bytes.substr(0, bom)) +
           ShiftOffset(std::string(bytes.substr(bom)), deltaMs, newOffsetMs);
  }
  std::u16string units;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    // '[' is 5B 00 in little-endian order and 00 5B in big-endian; both give 0x005B.
    units.push_back(static_cast<char16_t>(le ? a | b << 8 : a << 8 | b));
  }
  std::u16string edited = ShiftOffset(units, deltaMs, newOffsetMs);
  std::string out(bytes.substr(0, 2));
  for (char16_t u : edited) {
    char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
    out += le ? std::string{lo, hi} : std::string{hi, lo};
  }
  if (bytes.size() % 2 == 1) out += bytes.back();  // a stray last byte stays
  return out;
}

std::string OffsetMessageText(int offsetMs) {
  if (offsetMs == 0) return "歌词偏移 0 秒";
  int magnitude = offsetMs < 0 ? -offsetMs : offsetMs;
  char number[32];
  std::snprintf(number, sizeof number, "%d.%d", magnitude / 1000, magnitude % 1000 / 100);
  return std::string(offsetMs > 0 ? "歌词提前 " : "歌词延后 ") + number + " 秒";
}

bool ShiftLyricOffset(LyricState& lyrics, int deltaMs) {
  const std::string& path = lyrics.timeline.loadedFile();
  std::string bytes;
  if (path.empty() || !ReadLyricBytes(path, &bytes) || bytes.empty()) return false;
  int offset = 0;
  std::string edited = ShiftOffsetInText(bytes, deltaMs, &offset);
  if (!ReplaceFileContents(path, edited)) return false;
  lyrics.reloadLyrics = 1;
  ShowLyricMessageUtf8(lyrics, OffsetMessageText(offset));
  // The panel shows it too, for as long as the desktop line holds it.
  lyrics.panelMessage = Utf8ToAnsi(OffsetMessageText(offset));
  return true;
}

}  // namespace lumo
