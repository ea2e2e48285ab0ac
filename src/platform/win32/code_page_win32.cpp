// The code pages through Win32: the ANSI code page is GetACP()'s (65001
// under the programs' manifest), and conversions go through UTF-16 with
// MultiByteToWideChar and WideCharToMultiByte. Where Windows lacks code
// page 54936, GB18030 text is read and written through 936 (GBK): its one-
// and two-byte characters are the same, a four-byte one becomes "?".
#include <windows.h>

#include <cstdlib>
#include <string>

#include "platform/code_page.h"
#include "platform/code_page_system.h"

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

// Appends the UTF-16 of `in`; false when a sequence could not be read
// (it became one "?").
bool Decode(int codePage, std::string_view in, std::wstring* out) {
  if (codePage == kCodePageUtf16 || codePage == kCodePageUtf16Be) {
    const int high = codePage == kCodePageUtf16 ? 1 : 0;
    for (size_t i = 0; i + 1 < in.size(); i += 2) {
      out->push_back(static_cast<wchar_t>(static_cast<unsigned char>(in[i + high]) << 8 |
                                          static_cast<unsigned char>(in[i + 1 - high])));
    }
    if (in.size() % 2 == 0) return true;
    out->push_back(L'?');
    return false;
  }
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
      out->push_back(L'?');
      exact = false;
    }
    p += n;
    left -= n;
  }
  return exact;
}

// Appends `wide` in the code page; false when a character became "?".
bool Encode(std::wstring_view wide, int codePage, std::string* out) {
  if (codePage == kCodePageUtf16 || codePage == kCodePageUtf16Be) {
    const int high = codePage == kCodePageUtf16 ? 1 : 0;
    for (wchar_t c : wide) {
      char pair[2];
      pair[high] = static_cast<char>(c >> 8);
      pair[1 - high] = static_cast<char>(c & 0xFF);
      out->append(pair, 2);
    }
    return true;
  }
  if (wide.empty()) return true;
  const UINT cp = WindowsCodePage(codePage);
  std::wstring single;
  if (cp != CP_UTF8) {
    // No ANSI code page has the characters beyond the first plane: a
    // surrogate pair becomes one unmappable character, so one "?".
    for (size_t i = 0; i < wide.size(); ++i) {
      bool pair = wide[i] >= 0xD800 && wide[i] <= 0xDBFF && i + 1 < wide.size() &&
                  wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF;
      single.push_back(pair ? L'\xFFFF' : wide[i]);
      i += pair ? 1 : 0;
    }
    wide = single;
  }
  const bool utf8 = cp == CP_UTF8;
  BOOL usedDefault = FALSE;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const int length = static_cast<int>(wide.size());
  int n = WideCharToMultiByte(cp, flags, wide.data(), length, nullptr, 0, utf8 ? nullptr : "?",
                              utf8 ? nullptr : &usedDefault);
  size_t at = out->size();
  out->resize(at + static_cast<size_t>(n));
  WideCharToMultiByte(cp, flags, wide.data(), length, out->data() + at, n, utf8 ? nullptr : "?",
                      utf8 ? nullptr : &usedDefault);
  return !usedDefault;
}

}  // namespace

LocaleCodePage ReadLocaleCodePage() {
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

}  // namespace lumo
