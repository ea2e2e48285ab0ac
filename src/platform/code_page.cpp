/*
 * Measures, converts, searches and cuts text by code page. The ANSI code page is an override or
 * UTF-8; the locale's is an override or what the system reports, read once on first need. The
 * conversions go through ConvertCodePage, with UTF-16 carried as little-endian bytes, while
 * CharLength and IsLeadByte let scans step by whole characters.
 */
#include "platform/code_page.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "platform/code_page_system.h"

namespace lumo {

namespace {

// In both overrides 0 means unset, so the getters fall through to their defaults.
std::atomic<int> overrideCodePage{0};
std::atomic<int> overrideLocaleCodePage{0};
// Guards the single fill of the two values below, which are read only after call_once on this
// flag.
std::once_flag localeOnce;
int localeCodePage = kCodePageUtf8;
std::string localeCodeset = "UTF-8";

void ReadLocale() {
  LocaleCodeset locale = ReadLocaleCodePage();
  localeCodePage = locale.codePage;
  localeCodeset = locale.codePage == kCodePageUtf8 ? "UTF-8" : locale.codeset;
}

}  // namespace

namespace {

// The length of the character at `p` by its first bytes, before it is cut
// to what is left; `left` is at least 1.
size_t Utf16Length(unsigned char high) { return (high & 0xFC) == 0xD8 ? 4 : 2; }  // high surrogate

// The second byte decides the length: 81 30 starts a four-byte character, 81 40 is a two-byte one.
// The result may exceed `left`; CharLength cuts it.
size_t Gb18030Length(const unsigned char* p, size_t left) {
  if (p[0] < 0x81 || p[0] > 0xFE) return 1;
  return left >= 2 && p[1] >= 0x30 && p[1] <= 0x39 ? 4 : 2;
}

// A well-formed sequence is skipped whole, any other byte alone.
size_t Utf8Length(const unsigned char* p, size_t left) {
  size_t n = 1;
  if (p[0] >= 0xF0 && p[0] <= 0xF4)
    n = 4;
  else if (p[0] >= 0xE0 && p[0] <= 0xEF)
    n = 3;
  else if (p[0] >= 0xC2 && p[0] <= 0xDF)
    n = 2;
  // A sequence cut short or broken counts as one byte, so E4 BD at the end of the text is skipped
  // as two single bytes.
  for (size_t i = 1; i < n; ++i) {
    if (i >= left || (p[i] & 0xC0) != 0x80) return 1;
  }
  return n;
}

size_t UncutCharLength(int codePage, const unsigned char* p, size_t left) {
  switch (codePage) {
    case kCodePageUtf16:
      // Little-endian puts the deciding high byte second; a lone last byte gives 2, which
      // CharLength cuts to 1.
      return left >= 2 ? Utf16Length(p[1]) : 2;
    case kCodePageUtf16Be:
      return Utf16Length(p[0]);
    case kCodePageGb18030:
      return Gb18030Length(p, left);
    case kCodePageUtf8:
      return Utf8Length(p, left);
    default:
      return IsLeadByte(codePage, p[0]) ? 2 : 1;
  }
}

}  // namespace

// Returns 0 only when nothing is left, so a loop that adds the result keeps advancing. A GBK lead
// byte that ends the text gives 2, cut to 1.
size_t CharLength(int codePage, const unsigned char* p, size_t left) {
  if (left == 0) return 0;
  const size_t n = UncutCharLength(codePage, p, left);
  return n < left ? n : left;
}

std::string CodesetName(int codePage) {
  switch (codePage) {
    case kCodePageGbk:
      return "CP936";
    case kCodePageBig5:
      return "CP950";
    case kCodePageUtf8:
      return "UTF-8";
    case kCodePageUtf16:
      return "UTF-16LE";
    case kCodePageUtf16Be:
      return "UTF-16BE";
    case kCodePageGb18030:
      return "GB18030";
    default:
      return AnsiCodesetName();
  }
}

int AnsiCodePage() {
  int forced = overrideCodePage.load(std::memory_order_relaxed);
  return forced != 0 ? forced : kCodePageUtf8;
}

std::string LocaleLanguageName() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

// With only the ANSI override set, both code pages are equal, and TextForLocale and TextFromLocale
// return plain copies.
int LocaleCodePage() {
  int forced = overrideLocaleCodePage.load(std::memory_order_relaxed);
  if (forced == 0) forced = overrideCodePage.load(std::memory_order_relaxed);
  if (forced != 0) return forced;
  std::call_once(localeOnce, ReadLocale);
  return localeCodePage;
}

void SetAnsiCodePage(int codePage) { overrideCodePage.store(codePage, std::memory_order_relaxed); }

void SetLocaleCodePage(int codePage) {
  overrideLocaleCodePage.store(codePage, std::memory_order_relaxed);
}

std::string AnsiCodesetName() {
  int forced = overrideCodePage.load(std::memory_order_relaxed);
  // kCodePageOther must not reach CodesetName, whose default case calls this function and would
  // recurse without end.
  if (forced != 0 && forced != kCodePageOther) return CodesetName(forced);
  std::call_once(localeOnce, ReadLocale);
  return localeCodeset;
}

bool IsLeadByte(int codePage, unsigned char b) {
  return (codePage == kCodePageGbk || codePage == kCodePageBig5) && b >= 0x81 && b <= 0xFE;
}

namespace {

bool IsValidUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < text.size();) {
    size_t n = CharLength(kCodePageUtf8, p + i, text.size() - i);
    // CharLength gives 1 for ASCII as well as for a bad byte; the high bit tells them apart.
    if (n == 1 && p[i] >= 0x80) return false;
    i += n;
  }
  return true;
}

}  // namespace

std::string TextForLocale(std::string_view text) {
  std::string out;
  if (AnsiCodePage() == LocaleCodePage()) return std::string(text);
  ConvertCodePage(AnsiCodePage(), LocaleCodePage(), text, &out);
  return out;
}

std::string TextFromLocale(std::string_view text) {
  std::string out;
  if (AnsiCodePage() == LocaleCodePage()) return std::string(text);
  ConvertCodePage(LocaleCodePage(), AnsiCodePage(), text, &out);
  return out;
}

// Plain ASCII and empty paths count as UTF-8 too, whatever the locale.
int PathCodePage(std::string_view path) {
  return IsValidUtf8(path) ? kCodePageUtf8 : LocaleCodePage();
}

std::string PathTextShown(std::string_view path) {
  std::string utf8;
  if (IsValidUtf8(path)) {
    utf8 = std::string(path);
  } else {
    DecodeToUtf8(LocaleCodePage(), path, &utf8);
  }
  if (AnsiCodePage() == kCodePageUtf8) return utf8;
  std::string shown;
  ConvertCodePage(kCodePageUtf8, AnsiCodePage(), utf8, &shown);
  return shown;
}

std::string AnsiToUtf8(std::string_view ansi) {
  std::string out;
  ConvertCodePage(AnsiCodePage(), kCodePageUtf8, ansi, &out);
  return out;
}

std::string Utf8ToAnsi(std::string_view utf8) {
  std::string out;
  ConvertCodePage(kCodePageUtf8, AnsiCodePage(), utf8, &out);
  return out;
}

namespace {
// An odd last byte is dropped: 5 bytes give 2 units. The low byte comes first whatever the host's
// byte order.
std::u16string BytesToU16(const std::string& bytes) {
  std::u16string s(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < s.size(); ++i) {
    s[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                 (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  }
  return s;
}
std::string U16ToBytes(std::u16string_view s) {
  std::string bytes(s.size() * 2, '\0');
  for (size_t i = 0; i < s.size(); ++i) {
    bytes[2 * i] = static_cast<char>(s[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(s[i] >> 8);
  }
  return bytes;
}
}  // namespace

bool Utf16ToCodePage(std::u16string_view utf16, int codePage, std::string* out) {
  return ConvertCodePage(kCodePageUtf16, codePage, U16ToBytes(utf16), out);
}

std::u16string AnsiToUtf16(std::string_view ansi) {
  std::string out;
  ConvertCodePage(AnsiCodePage(), kCodePageUtf16, ansi, &out);
  return BytesToU16(out);
}

std::string Utf16ToAnsi(std::u16string_view utf16) {
  std::string out;
  ConvertCodePage(kCodePageUtf16, AnsiCodePage(), U16ToBytes(utf16), &out);
  return out;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::string out;
  ConvertCodePage(kCodePageUtf8, kCodePageUtf16, utf8, &out);
  return BytesToU16(out);
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  ConvertCodePage(kCodePageUtf16, kCodePageUtf8, U16ToBytes(utf16), &out);
  return out;
}

// A GBK trail byte can equal the separator: in 81 5C the 5C is no backslash. Telling lead from
// trail bytes needs a scan from the start, so the search runs forward.
size_t FindLastSeparator(std::string_view text, char separator, int codePage) {
  // Only the double-byte code pages have characters that hold the byte.
  if (codePage != kCodePageGbk && codePage != kCodePageBig5) return text.rfind(separator);
  size_t last = std::string_view::npos;
  for (size_t i = 0; i < text.size();) {
    auto b = static_cast<unsigned char>(text[i]);
    if (IsLeadByte(codePage, b) && i + 1 < text.size()) {
      i += 2;
      continue;
    }
    if (text[i] == separator) last = i;
    ++i;
  }
  return last;
}

// `limit` counts characters in UTF-8 but bytes in the other code pages.
std::string CutToLimit(std::string_view text, size_t limit, int codePage) {
  if (codePage != kCodePageUtf8) return CutAtCharBoundary(text, limit, codePage);
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  size_t end = 0;
  for (size_t chars = 0; end < text.size() && chars < limit; ++chars)
    end += CharLength(kCodePageUtf8, p + end, text.size() - end);
  return std::string(text.substr(0, end));
}

// Code pages other than UTF-8, GBK and Big5 are cut at exactly maxBytes. In UTF-8 the cut steps
// back over continuation bytes: a leading three-byte character cut at 2 is left out whole, giving
// an empty string.
std::string CutAtCharBoundary(std::string_view text, size_t maxBytes, int codePage) {
  if (text.size() <= maxBytes) return std::string(text);
  size_t end = maxBytes;
  if (codePage == kCodePageUtf8) {
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  } else if (codePage == kCodePageGbk || codePage == kCodePageBig5) {
    size_t i = 0;
    while (i < text.size()) {
      size_t n =
          IsLeadByte(codePage, static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
      // With maxBytes 3, two double-byte characters stop the walk at 2, since the second would end
      // at 4.
      if (i + n > maxBytes) break;
      i += n;
    }
    end = i;
  }
  return std::string(text.substr(0, end));
}

}  // namespace lumo
