#include "text/lyric_store.h"

#include "platform/code_page.h"
#include "platform/file_system.h"
#include "text/chinese_conversion.h"
#include "text/unicode_text.h"

namespace lumo {

namespace {

bool TraditionalMode() { return AnsiCodePage() == kCodePageBig5; }

// The text of the content when it is Unicode; false when it is not.
bool DecodeUnicode(std::string_view content, std::u16string* text) {
  auto byteAt = [&](size_t i) { return static_cast<unsigned char>(content[i]); };
  if (content.size() >= 2 && byteAt(0) == 0xFF && byteAt(1) == 0xFE) {
    text->clear();
    for (size_t i = 2; i + 1 < content.size(); i += 2) {
      auto unit = static_cast<char16_t>(byteAt(i) | byteAt(i + 1) << 8);
      if (unit == 0) break;
      text->push_back(unit);
    }
    return true;
  }
  std::string_view utf8 = content;
  if (content.size() >= 3 && byteAt(0) == 0xEF && byteAt(1) == 0xBB && byteAt(2) == 0xBF) {
    utf8.remove_prefix(3);
  } else if (!IsUtf8(content)) {
    return false;
  }
  *text = Utf8ToUtf16(utf8.substr(0, utf8.find('\0')));
  return true;
}

// The file's bytes: in the locale's code page (GBK in a BIG5 locale, where
// text GBK cannot hold goes through BIG5 and Big5ToGbk, so simplified);
// in UTF-8 when the locale is UTF-8 or its code page cannot hold every
// character, so that nothing becomes "?" on disk.
std::string EncodeForStorage(const std::u16string& text, bool* inUtf8) {
  const int codePage = LocaleCodePage();
  std::string bytes;
  *inUtf8 = false;
  if (codePage == kCodePageBig5) {
    if (!HasCharOutside936(text.data(), text.size())) {
      Utf16ToCodePage(text, kCodePageGbk, &bytes);
      return bytes;
    }
    if (!HasCharOutside950(text.data(), text.size())) {
      Utf16ToCodePage(text, kCodePageBig5, &bytes);
      Big5ToGbk(bytes);
      return bytes;
    }
  } else if (codePage != kCodePageUtf8 && Utf16ToCodePage(text, codePage, &bytes)) {
    return bytes;
  }
  *inUtf8 = codePage != kCodePageUtf8;
  return Utf16ToUtf8(text);
}

}  // namespace

LyricStoreResult StoreLyricText(std::string_view content, const std::string& targetPath,
                                bool* storedInUtf8) {
  std::u16string text;
  if (!DecodeUnicode(content, &text)) return LyricStoreResult::kNotUnicode;
  bool inUtf8 = false;
  const std::string bytes = EncodeForStorage(text, &inUtf8);
  if (storedInUtf8 != nullptr) *storedInUtf8 = inUtf8;
  return ReplaceFileContents(targetPath, bytes) ? LyricStoreResult::kWritten
                                               : LyricStoreResult::kWriteFailed;
}

std::string ShownName(std::string_view name) {
  if (!TraditionalMode()) return std::string(name);
  std::u16string text = Utf8ToUtf16(name);
  if (Utf16ToUtf8(text) != name || !HasCharOutside950(text.data(), text.size())) {
    return std::string(name);  // BIG5 bytes already, or no name from outside
  }
  std::string shown;
  Utf16ToCodePage(text, kCodePageGbk, &shown);
  GbkToBig5(shown);
  return shown;
}

}  // namespace lumo
