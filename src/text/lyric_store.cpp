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

std::string EncodeForStorage(const std::u16string& text) {
  if (!TraditionalMode()) return Utf16ToAnsi(text);
  std::string bytes;
  if (!HasCharOutside936(text.data(), text.size())) {
    Utf16ToCodePage(text, kCodePageGbk, &bytes);
  } else {
    Utf16ToCodePage(text, kCodePageBig5, &bytes);
    Big5ToGbk(bytes);
  }
  return bytes;
}

}  // namespace

LyricStoreResult StoreLyricText(std::string_view content, const std::string& targetPath) {
  std::u16string text;
  if (!DecodeUnicode(content, &text)) return LyricStoreResult::kNotUnicode;
  return ReplaceFileContents(targetPath, EncodeForStorage(text)) ? LyricStoreResult::kWritten
                                                                 : LyricStoreResult::kWriteFailed;
}

std::string ConvertNameToBig5(std::u16string_view path) {
  // A name BIG5 cannot hold stays as it is on disk (in UTF-8): a name is
  // bytes here and opens as it is; only what is shown is converted
  // (ShownName).
  if (TraditionalMode() && HasCharOutside950(path.data(), path.size())) return Utf16ToUtf8(path);
  return Utf16ToAnsi(path);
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
