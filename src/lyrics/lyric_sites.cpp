#include "lyric_sites.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/code_page.h"
#include "platform/shown_text.h"
#include "text/chinese_conversion.h"
#include "text/lyric_store.h"
#include "text/text_mode.h"

namespace lumo {

namespace {

constexpr const char* kHexDigits = "0123456789ABCDEF";

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

unsigned char AsciiLower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// The first position at or after `from` where `page` starts with
// `marker`, compared without regard to ASCII case; npos when none.
size_t FindMarker(std::string_view page, size_t from, std::string_view marker) {
  if (marker.empty() || page.size() < marker.size()) return std::string_view::npos;
  unsigned char first = AsciiLower(marker[0]);
  size_t last = page.size() - marker.size();
  for (size_t i = from; i <= last; ++i) {
    if (AsciiLower(page[i]) != first) continue;
    size_t k = 1;
    while (k < marker.size() && AsciiLower(page[i + k]) == AsciiLower(marker[k])) ++k;
    if (k == marker.size()) return i;
  }
  return std::string_view::npos;
}

enum class LinkStyle {
  kQuoted,  // id up to the next '"', text from two bytes after it
  kPath     // id up to the next '/', text after the first '>' after it
};

struct Link {
  std::string_view id;
  std::string_view text;
};

// The next position of one byte at or after a position. Asked with
// positions that never decrease, it remembers its last answer, so a whole
// page costs one pass however many links it holds.
class NextByte {
 public:
  NextByte(std::string_view page, char c) : page_(page), c_(c) {}
  size_t From(size_t pos) {
    if (!known_ || (at_ != std::string_view::npos && at_ < pos)) {
      at_ = page_.find(c_, pos);
      known_ = true;
    }
    return at_;
  }

 private:
  std::string_view page_;
  char c_;
  size_t at_ = 0;
  bool known_ = false;
};

// Reads the links of one kind, whose ids start at positions that never
// decrease.
class LinkReader {
 public:
  LinkReader(std::string_view page, LinkStyle style)
      : page_(page),
        style_(style),
        idEnd_(page, style == LinkStyle::kQuoted ? '"' : '/'),
        close_(page, '>'),
        textEnd_(page, '<') {}

  // Reads the link whose id starts at `start`; false when the page ends
  // before its id or its text is complete.
  bool Read(size_t start, Link* link) {
    size_t end = idEnd_.From(start);
    if (end == std::string_view::npos) return false;
    size_t textStart;
    if (style_ == LinkStyle::kQuoted) {
      textStart = end + 2;
    } else {
      size_t close = close_.From(end);
      if (close == std::string_view::npos) return false;
      textStart = close + 1;
    }
    if (textStart > page_.size()) return false;
    size_t textEnd = textEnd_.From(textStart);
    if (textEnd == std::string_view::npos) return false;
    link->id = page_.substr(start, end - start);
    link->text = page_.substr(textStart, textEnd - textStart);
    return true;
  }

 private:
  std::string_view page_;
  LinkStyle style_;
  NextByte idEnd_, close_, textEnd_;
};

std::string Cut(std::string_view text) {
  return CutAtCharBoundary(text, kMaxLyricText, kCodePageUtf8);
}

// `code` as UTF-8; false for a value that is no character.
bool AppendUtf8(uint32_t code, std::string* out) {
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
  if (code < 0x80) {
    *out += static_cast<char>(code);
  } else if (code < 0x800) {
    *out += static_cast<char>(0xC0 | code >> 6);
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    *out += static_cast<char>(0xE0 | code >> 12);
    *out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | code >> 18);
    *out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    *out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  }
  return true;
}

// A digit's value in base 10 or 16; -1 for any other character.
int DigitValue(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A numeric reference's name ("#38", "#x26"); false when it is none.
bool NumberedCharacter(std::string_view name, uint32_t* code) {
  if (name.size() < 2 || name[0] != '#') return false;
  bool hex = name[1] == 'x' || name[1] == 'X';
  std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty() || digits.size() > 8) return false;
  uint32_t value = 0;
  for (char c : digits) {
    const int digit = DigitValue(c, hex);
    if (digit < 0) return false;
    value = value * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
  }
  *code = value;
  return true;
}

// The character a reference's name (between "&" and ";") stands for;
// false when it is not one this decoder knows.
bool ReferencedCharacter(std::string_view name, uint32_t* code) {
  static constexpr struct {
    std::string_view name;
    uint32_t code;
  } kNamed[] = {{"amp", '&'},  {"lt", '<'},    {"gt", '>'},
                {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xA0}};
  for (const auto& named : kNamed) {
    if (name == named.name) {
      *code = named.code;
      return true;
    }
  }
  return NumberedCharacter(name, code);
}

void ParsePage(std::string_view word, std::string_view page, std::string_view songMarker,
               std::string_view artistMarker, LinkStyle style, std::vector<LyricHit>* hits) {
  // The first artist marker at or after the current position, found once
  // and reused until the scan passes it, so a page is read in one sweep.
  size_t artistAt = 0;
  bool artistKnown = false;
  LinkReader songs(page, style), artists(page, style);
  for (size_t i = FindMarker(page, 0, songMarker); i != std::string_view::npos;
       i = FindMarker(page, i + 1, songMarker)) {
    Link song;
    if (!songs.Read(i + songMarker.size(), &song)) return;  // nor can any later link
    std::string title = Cut(DecodeHtmlEntities(song.text));
    if (std::string_view(title).substr(0, word.size()) != word) continue;
    if (!artistKnown || (artistAt != std::string_view::npos && artistAt < i)) {
      artistAt = FindMarker(page, i, artistMarker);
      artistKnown = true;
    }
    if (artistAt == std::string_view::npos) return;  // no later hit has an artist either
    Link artist;
    if (!artists.Read(artistAt + artistMarker.size(), &artist)) return;
    // An id names one path segment of the download address: an empty one,
    // "." or ".." would name another resource of the site.
    if (song.id.empty() || song.id == "." || song.id == "..") continue;
    LyricHit hit;
    hit.id = Cut(song.id);
    hit.title = std::move(title);
    hit.artist = Cut(DecodeHtmlEntities(artist.text));
    hits->push_back(std::move(hit));
  }
}

struct SitePaths {
  const char* searchBefore;  // the search path up to the word
  const char* searchAfter;   // and after it
  const char* downloadBefore;
  const char* downloadAfter;
};

const SitePaths& PathsOf(LyricSite site) {
  static const SitePaths a{"/search?q=", "", "/download/lrc/", ""};
  static const SitePaths b{"/search?name=", "&type=song", "/lyrics/", "/lrc"};
  return site == LyricSite::kA ? a : b;
}

// base + before + the encoded value + after, the value cut so that the
// whole address fits kMaxLyricUrl.
std::string BuildUrl(const std::string& base, const char* before, std::string_view value,
                     const char* after) {
  size_t fixed = base.size() + std::strlen(before) + std::strlen(after);
  size_t room = fixed < kMaxLyricUrl ? kMaxLyricUrl - fixed : 0;
  return base + before + UrlEncode(value, std::min(room, kMaxLyricText)) + after;
}

bool IsSeparator(char16_t c) {
  switch (c) {
    case u' ':
    case u'-':
    case u'_':
    case u'(':
    case u')':
    case u'<':
    case u'>':
    case u'[':
    case u']':
    case u'.':
    case u'\u300A':
    case u'\u300B':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string DecodeHtmlEntities(std::string_view text) {
  // A reference's name is short; a longer run before ";" is plain text.
  constexpr size_t kLongestName = 10;
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    size_t amp = text.find('&', i);
    if (amp == std::string_view::npos) break;
    out.append(text.substr(i, amp - i));
    size_t semicolon = text.substr(amp + 1, kLongestName + 1).find(';');
    uint32_t code = 0;
    if (semicolon != std::string_view::npos &&
        ReferencedCharacter(text.substr(amp + 1, semicolon), &code) && AppendUtf8(code, &out)) {
      i = amp + semicolon + 2;
    } else {
      out += '&';
      i = amp + 1;
    }
  }
  out.append(text.substr(std::min(i, text.size())));
  return out;
}

std::string UrlEncode(std::string_view text, size_t maxChars) {
  std::string out;
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (IsUnreserved(c)) {
      if (out.size() + 1 > maxChars) break;
      out += ch;
    } else {
      if (out.size() + 3 > maxChars) break;
      out += '%';
      out += kHexDigits[c >> 4];
      out += kHexDigits[c & 15];
    }
  }
  return out;
}

std::string SearchUrl(LyricSite site, const std::string& base, std::string_view utf8Word) {
  const SitePaths& paths = PathsOf(site);
  return BuildUrl(base, paths.searchBefore, utf8Word, paths.searchAfter);
}

std::string DownloadUrl(LyricSite site, const std::string& base, std::string_view id) {
  const SitePaths& paths = PathsOf(site);
  return BuildUrl(base, paths.downloadBefore, id, paths.downloadAfter);
}

void ParseSiteA(std::string_view utf8Word, std::string_view page, std::string_view base,
                std::vector<LyricHit>* hits) {
  std::string song = std::string(base) + "/song/";
  std::string artist = std::string(base) + "/singer/";
  ParsePage(utf8Word, page, song, artist, LinkStyle::kQuoted, hits);
}

void ParseSiteB(std::string_view utf8Word, std::string_view page, std::vector<LyricHit>* hits) {
  ParsePage(utf8Word, page, "<a href=\"/lyrics/", "<a href=\"/artist/", LinkStyle::kPath, hits);
}

std::vector<std::string> LyricSearchWords(std::string_view songName) {
  bool traditional = AnsiCodePage() == kCodePageBig5;
  int codePage = traditional ? kCodePageGbk : AnsiCodePage();
  std::string name = traditional ? ShownName(songName) : std::string(songName);
  if (traditional) Big5ToGbk(name);
  // The sites are asked in simplified characters, whatever is shown.
  if (TraditionalShown() && codePage == kCodePageUtf8) name = ToSimplified(name);
  std::string utf16Bytes;
  ConvertCodePage(codePage, kCodePageUtf16, name, &utf16Bytes);
  std::u16string text(utf16Bytes.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(static_cast<unsigned char>(utf16Bytes[2 * i]) |
                                    static_cast<unsigned char>(utf16Bytes[2 * i + 1]) << 8);
  }
  std::vector<std::string> words;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !IsSeparator(text[i])) continue;
    if (i > start) {
      std::string bytes, utf8;
      Utf16ToCodePage(std::u16string_view(text).substr(start, i - start), codePage, &bytes);
      ConvertCodePage(codePage, kCodePageUtf8, CutAtCharBoundary(bytes, kMaxLyricText, codePage),
                      &utf8);
      words.push_back(utf8);
    }
    start = i + 1;
  }
  return words;
}

}  // namespace lumo
