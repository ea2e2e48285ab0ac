// The code pages through Win32: the ANSI code page is GetACP()'s (65001
// under the programs' manifest), and conversions go through UTF-16 with
// MultiByteToWideChar and WideCharToMultiByte. Where Windows lacks code
// page 54936 (wine), GB18030 is our own: its one- and two-byte characters
// through 936 (GBK), its four-byte ones from the runs of gb18030_ranges.h
// and the plain count beyond the first plane.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>

#include "platform/code_page.h"
#include "platform/code_page_system.h"
#include "platform/win32/gb18030_ranges.h"

namespace lumo {

namespace {

// The Windows code page number of one of ours; 0 for the UTF-16 ones.
UINT WindowsCodePage(int codePage) {
  switch (codePage) {
    case kCodePageUtf16:
    case kCodePageUtf16Be:
      return 0;
    case kCodePageGb18030:
      return IsValidCodePage(54936) ? 54936 : 936;
    case kCodePageOther: {
      std::string name = AnsiCodesetName();  // "CP1252"
      return name.size() > 2 ? static_cast<UINT>(std::atoi(name.c_str() + 2)) : CP_ACP;
    }
    default:
      return static_cast<UINT>(codePage);
  }
}

// GB18030's four-byte sequences count up from 81 30 81 30; the planes
// beyond the first start at 90 30 81 30.
constexpr uint32_t kGb18030Supplementary = 189000;

uint32_t LinearOf(const unsigned char* p) {
  return ((static_cast<uint32_t>(p[0] - 0x81) * 10 + (p[1] - 0x30)) * 126 + (p[2] - 0x81)) * 10 +
         (p[3] - 0x30);
}

void AppendFourBytes(uint32_t linear, std::string* out) {
  char bytes[4];
  bytes[3] = static_cast<char>(0x30 + linear % 10);
  linear /= 10;
  bytes[2] = static_cast<char>(0x81 + linear % 126);
  linear /= 126;
  bytes[1] = static_cast<char>(0x30 + linear % 10);
  bytes[0] = static_cast<char>(0x81 + linear / 10);
  out->append(bytes, 4);
}

// The code point of a four-byte sequence; 0 for one that names none.
char32_t FourByteCodePoint(const unsigned char* p) {
  if (p[1] < 0x30 || p[1] > 0x39 || p[2] < 0x81 || p[2] > 0xFE || p[3] < 0x30 || p[3] > 0x39) {
    return 0;
  }
  const uint32_t linear = LinearOf(p);
  if (linear >= kGb18030Supplementary) {
    const uint32_t cp = 0x10000 + (linear - kGb18030Supplementary);
    return cp <= 0x10FFFF ? cp : 0;
  }
  if (linear > kGb18030LastLinear) return 0;
  const Gb18030Run* run =
      std::upper_bound(std::begin(kGb18030Runs), std::end(kGb18030Runs), linear,
                       [](uint32_t l, const Gb18030Run& r) { return l < r.linear; });
  --run;
  return run->codePoint + (linear - run->linear);
}

// The four-byte sequence of a code point of the first plane that GBK
// lacks; false when GB18030 gives it none (it has two bytes there).
bool AppendFourByteSequence(char32_t cp, std::string* out) {
  if (cp >= 0x10000) {
    AppendFourBytes(kGb18030Supplementary + (cp - 0x10000), out);
    return true;
  }
  const Gb18030Run* run =
      std::upper_bound(std::begin(kGb18030Runs), std::end(kGb18030Runs), cp,
                       [](char32_t c, const Gb18030Run& r) { return c < r.codePoint; });
  if (run == std::begin(kGb18030Runs)) return false;
  const Gb18030Run* next = run;
  --run;
  const uint32_t end = next == std::end(kGb18030Runs) ? kGb18030LastLinear + 1 : next->linear;
  const uint32_t linear = run->linear + (cp - run->codePoint);
  if (linear >= end) return false;
  AppendFourBytes(linear, out);
  return true;
}

void AppendUtf16(char32_t cp, std::wstring* out) {
  if (cp < 0x10000) {
    out->push_back(static_cast<wchar_t>(cp));
  } else {
    out->push_back(static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10)));
    out->push_back(static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
  }
}

// GB18030 where Windows lacks it, into UTF-16; false when a sequence could
// not be read (one "?").
bool DecodeOwnGb18030(std::string_view in, std::wstring* out) {
  bool exact = true;
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  size_t left = in.size();
  wchar_t wide[4];
  while (left > 0) {
    size_t n = CharLength(kCodePageGb18030, p, left);
    char32_t cp = n == 4 ? FourByteCodePoint(p) : 0;
    int got = n == 4
                  ? 0
                  : MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(p),
                                        static_cast<int>(n), wide, 4);
    if (cp != 0) {
      AppendUtf16(cp, out);
    } else if (got > 0) {
      out->append(wide, static_cast<size_t>(got));
    } else {
      out->push_back(L'?');
      exact = false;
    }
    p += n;
    left -= n;
  }
  return exact;
}

// UTF-16 into GB18030 where Windows lacks it; false when a character
// became "?" (a lone surrogate).
bool EncodeOwnGb18030(std::wstring_view wide, std::string* out) {
  bool exact = true;
  for (size_t i = 0; i < wide.size(); ++i) {
    char32_t cp = wide[i];
    const bool high = cp >= 0xD800 && cp <= 0xDBFF;
    if (high && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (wide[++i] - 0xDC00);
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      out->push_back('?');
      exact = false;
      continue;
    }
    char bytes[4];
    BOOL usedDefault = FALSE;
    int n = cp < 0x10000 ? WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, &wide[i], 1, bytes, 4,
                                               "?", &usedDefault)
                         : 0;
    if (n > 0 && !usedDefault) {
      out->append(bytes, static_cast<size_t>(n));
    } else if (!AppendFourByteSequence(cp, out)) {
      out->push_back('?');
      exact = false;
    }
  }
  return exact;
}

bool OwnGb18030(int codePage) { return codePage == kCodePageGb18030 && !IsValidCodePage(54936); }

// Appends the UTF-16 of `in`; false when a sequence could not be read
// (it became one `bad`, "?" unless said).
bool Decode(int codePage, std::string_view in, std::wstring* out, wchar_t bad = L'?') {
  if (codePage == kCodePageUtf16 || codePage == kCodePageUtf16Be) {
    const int high = codePage == kCodePageUtf16 ? 1 : 0;
    for (size_t i = 0; i + 1 < in.size(); i += 2) {
      out->push_back(static_cast<wchar_t>(static_cast<unsigned char>(in[i + high]) << 8 |
                                          static_cast<unsigned char>(in[i + 1 - high])));
    }
    if (in.size() % 2 == 0) return true;
    out->push_back(bad);
    return false;
  }
  if (OwnGb18030(codePage)) return DecodeOwnGb18030(in, out);
  const UINT cp = WindowsCodePage(codePage);
  if (in.empty()) return true;
  // Most texts are valid whole: one call; else character by character.
  int whole = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, in.data(), static_cast<int>(in.size()),
                                  nullptr, 0);
  if (whole > 0) {
    size_t at = out->size();
    out->resize(at + static_cast<size_t>(whole));
    MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, in.data(), static_cast<int>(in.size()),
                        out->data() + at, whole);
    return true;
  }
  bool exact = true;
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  size_t left = in.size();
  wchar_t wide[4];
  while (left > 0) {
    size_t n = CharLength(codePage, p, left);
    int got = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(p),
                                  static_cast<int>(n), wide, 4);
    if (got > 0) {
      out->append(wide, static_cast<size_t>(got));
    } else {
      out->push_back(bad);
      exact = false;
    }
    p += n;
    left -= n;
  }
  return exact;
}

void EncodeUtf16(std::wstring_view wide, bool littleEndian, std::string* out) {
  const int high = littleEndian ? 1 : 0;
  for (wchar_t c : wide) {
    char pair[2];
    pair[high] = static_cast<char>(c >> 8);
    pair[1 - high] = static_cast<char>(c & 0xFF);
    out->append(pair, 2);
  }
}

// No ANSI code page has the characters beyond the first plane: a surrogate
// pair becomes one unmappable character, so one "?".
std::wstring OneCharacterPerPair(std::wstring_view wide) {
  std::wstring single;
  for (size_t i = 0; i < wide.size(); ++i) {
    bool pair = wide[i] >= 0xD800 && wide[i] <= 0xDBFF && i + 1 < wide.size() &&
                wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF;
    single.push_back(pair ? L'\xFFFF' : wide[i]);
    i += pair ? 1 : 0;
  }
  return single;
}

// Appends `wide` in the code page; false when a character became "?".
bool Encode(std::wstring_view wide, int codePage, std::string* out) {
  if (codePage == kCodePageUtf16 || codePage == kCodePageUtf16Be) {
    EncodeUtf16(wide, codePage == kCodePageUtf16, out);
    return true;
  }
  if (wide.empty()) return true;
  if (OwnGb18030(codePage)) return EncodeOwnGb18030(wide, out);
  const UINT cp = WindowsCodePage(codePage);
  const bool utf8 = cp == CP_UTF8;
  const std::wstring text = utf8 ? std::wstring(wide) : OneCharacterPerPair(wide);
  BOOL usedDefault = FALSE;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const int length = static_cast<int>(text.size());
  int n = WideCharToMultiByte(cp, flags, text.data(), length, nullptr, 0, utf8 ? nullptr : "?",
                              utf8 ? nullptr : &usedDefault);
  size_t at = out->size();
  out->resize(at + static_cast<size_t>(n));
  WideCharToMultiByte(cp, flags, text.data(), length, out->data() + at, n, utf8 ? nullptr : "?",
                      utf8 ? nullptr : &usedDefault);
  return !usedDefault;
}

}  // namespace

LocaleCodeset ReadLocaleCodePage() {
  const UINT acp = GetACP();
  if (acp == 936) return {kCodePageGbk, "CP936"};
  if (acp == 950) return {kCodePageBig5, "CP950"};
  if (acp == CP_UTF8) return {kCodePageUtf8, "UTF-8"};
  return {kCodePageOther, "CP" + std::to_string(acp)};
}

bool ConvertCodePage(int from, int to, std::string_view in, std::string* out) {
  out->clear();
  std::wstring wide;
  bool exact = Decode(from, in, &wide);
  return Encode(wide, to, out) && exact;
}

bool DecodeToUtf8(int from, std::string_view in, std::string* out) {
  out->clear();
  std::wstring wide;
  bool exact = Decode(from, in, &wide, L'\xFFFD');
  return Encode(wide, kCodePageUtf8, out) && exact;
}

}  // namespace lumo
