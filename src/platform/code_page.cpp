#include "platform/code_page.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace lumo {

namespace {

std::atomic<int> overrideCodePage{0};
std::atomic<int> overrideLocaleCodePage{0};
std::once_flag localeOnce;
int localeCodePage = kCodePageUtf8;
std::string localeCodeset = "UTF-8";

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

int CodePageOfCodeset(const std::string& codeset) {
  std::string u = Upper(codeset);
  if (u == "GBK" || u == "GB2312" || u == "GB18030" || u == "CP936" || u == "EUC-CN") {
    return kCodePageGbk;
  }
  if (u == "BIG5" || u == "BIG5-HKSCS" || u == "CP950") return kCodePageBig5;
  if (u == "UTF-8" || u == "UTF8" || u == "ANSI_X3.4-1968" || u == "ASCII" || u.empty()) {
    return kCodePageUtf8;
  }
  return kCodePageOther;
}

void ReadLocale() {
  // Ask the environment's locale without touching the process's own.
  locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return;
  const char* codeset = nl_langinfo_l(CODESET, loc);
  localeCodeset = codeset ? codeset : "";
  freelocale(loc);
  localeCodePage = CodePageOfCodeset(localeCodeset);
  if (localeCodePage == kCodePageUtf8) localeCodeset = "UTF-8";
}

std::string IconvName(int codePage) {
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

// Bytes of the character that starts at `p` in the code page.
size_t CharLength(int codePage, const unsigned char* p, size_t left) {
  if (left == 0) return 0;
  size_t n = 1;
  if (codePage == kCodePageUtf16) {
    n = 2;
    if (left >= 2 && (p[1] & 0xFC) == 0xD8) n = 4;  // high surrogate
  } else if (codePage == kCodePageUtf16Be) {
    n = 2;
    if ((p[0] & 0xFC) == 0xD8) n = 4;
  } else if (codePage == kCodePageGb18030) {
    if (p[0] >= 0x81 && p[0] <= 0xFE) n = left >= 2 && p[1] >= 0x30 && p[1] <= 0x39 ? 4 : 2;
  } else if (codePage == kCodePageUtf8) {
    // A well-formed sequence is skipped whole, any other byte alone.
    if (p[0] >= 0xF0 && p[0] <= 0xF4)
      n = 4;
    else if (p[0] >= 0xE0 && p[0] <= 0xEF)
      n = 3;
    else if (p[0] >= 0xC2 && p[0] <= 0xDF)
      n = 2;
    for (size_t i = 1; i < n; ++i) {
      if (i >= left || (p[i] & 0xC0) != 0x80) return 1;
    }
  } else if (IsLeadByte(codePage, p[0])) {
    n = 2;
  }
  return n < left ? n : left;
}

class Iconv {
 public:
  Iconv(const std::string& to, const std::string& from)
      : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

}  // namespace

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
  if (forced != 0 && forced != kCodePageOther) return IconvName(forced);
  std::call_once(localeOnce, ReadLocale);
  return localeCodeset;
}

bool IsLeadByte(int codePage, unsigned char b) {
  return (codePage == kCodePageGbk || codePage == kCodePageBig5) && b >= 0x81 && b <= 0xFE;
}

namespace {

// ConvertCodePage with the text that stands for what does not convert.
bool Convert(int from, int to, std::string_view in, std::string* out,
             const std::string& replacement) {
  out->clear();
  std::string fromName = IconvName(from), toName = IconvName(to);
  Iconv cd(toName, fromName);
  if (!cd.ok()) {
    // An unknown codeset: keep ASCII, replace the rest.
    bool exact = true;
    for (unsigned char c : in) {
      if (c < 0x80) {
        out->push_back(static_cast<char>(c));
        if (to == kCodePageUtf16) out->push_back('\0');
      } else {
        *out += replacement;
        exact = false;
      }
    }
    return exact;
  }
  bool exact = true;
  const auto* src = reinterpret_cast<const unsigned char*>(in.data());
  size_t left = in.size();
  char buffer[4096];
  while (left > 0) {
    char* inPtr = const_cast<char*>(reinterpret_cast<const char*>(src));
    char* outPtr = buffer;
    size_t room = sizeof buffer;
    size_t rc = iconv(cd.get(), &inPtr, &left, &outPtr, &room);
    int err = rc == static_cast<size_t>(-1) ? errno : 0;
    out->append(buffer, static_cast<size_t>(outPtr - buffer));
    src = reinterpret_cast<const unsigned char*>(inPtr);
    if (err == E2BIG) continue;
    if (err == EILSEQ || err == EINVAL) {
      // An invalid sequence, or a character the target lacks: one "?".
      size_t skip = CharLength(from, src, left);
      src += skip;
      left -= skip;
      *out += replacement;
      exact = false;
    } else if (err != 0) {
      break;
    }
  }
  // Flush any shift state.
  char* outPtr = buffer;
  size_t room = sizeof buffer;
  iconv(cd.get(), nullptr, nullptr, &outPtr, &room);
  out->append(buffer, static_cast<size_t>(outPtr - buffer));
  return exact;
}

bool IsValidUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < text.size();) {
    size_t n = CharLength(kCodePageUtf8, p + i, text.size() - i);
    if (n == 1 && p[i] >= 0x80) return false;
    i += n;
  }
  return true;
}

}  // namespace

bool ConvertCodePage(int from, int to, std::string_view in, std::string* out) {
  const std::string replacement = to == kCodePageUtf16     ? std::string("?\0", 2)
                                  : to == kCodePageUtf16Be ? std::string("\0?", 2)
                                                           : std::string("?");
  return Convert(from, to, in, out, replacement);
}

bool DecodeToUtf8(int from, std::string_view in, std::string* out) {
  return Convert(from, kCodePageUtf8, in, out, "\xEF\xBF\xBD");
}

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

std::string CutToLimit(std::string_view text, size_t limit, int codePage) {
  if (codePage != kCodePageUtf8) return CutAtCharBoundary(text, limit, codePage);
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  size_t end = 0;
  for (size_t chars = 0; end < text.size() && chars < limit; ++chars)
    end += CharLength(kCodePageUtf8, p + end, text.size() - end);
  return std::string(text.substr(0, end));
}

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
      if (i + n > maxBytes) break;
      i += n;
    }
    end = i;
  }
  return std::string(text.substr(0, end));
}

}  // namespace lumo
