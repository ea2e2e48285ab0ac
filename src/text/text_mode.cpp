#include "text/text_mode.h"

#include "platform/code_page.h"
#include "text/chinese_conversion.h"

namespace lumo {

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// Bytes of the UTF-8 character at `p` (a broken one counts as one byte).
size_t Utf8Length(std::string_view text, size_t p) {
  const auto b = static_cast<unsigned char>(text[p]);
  size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  return p + n <= text.size() ? n : 1;
}

// Bytes of the character at `p` of a GBK or BIG5 text.
size_t DoubleByteLength(std::string_view text, size_t p) {
  return static_cast<unsigned char>(text[p]) >= 0x81 && p + 1 < text.size() ? 2 : 1;
}

// The text through code page `from`, converted there, and back. The three
// forms hold one character for each character of the text (a character
// `from` lacks becomes one "?", one that does not come back one U+FFFD),
// so they are walked side by side: a character takes its converted form
// unless it did not go or come back whole, or the table has no form for it.
std::string ConvertThrough(std::string_view utf8, int from, int to, void (*convert)(std::string&)) {
  std::string encoded, back;
  ConvertCodePage(kCodePageUtf8, from, utf8, &encoded);
  const std::string before = encoded;
  convert(encoded);
  if (encoded == before) return std::string(utf8);  // nothing converted (or no tables)
  DecodeToUtf8(to, encoded, &back);
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0, e = 0, b = 0;
  while (i < utf8.size() && e < encoded.size() && b < back.size()) {
    const size_t n = Utf8Length(utf8, i), en = DoubleByteLength(encoded, e),
                 bn = Utf8Length(back, b);
    // The tables mark a character the other side lacks with a white square.
    const bool lost =
        (encoded[e] == '?' && utf8[i] != '?') || back.compare(b, bn, "\xEF\xBF\xBD") == 0 ||
        (back.compare(b, bn, "\xE2\x96\xA1") == 0 && utf8.compare(i, n, "\xE2\x96\xA1") != 0);
    out.append(lost ? utf8.substr(i, n) : std::string_view(back).substr(b, bn));
    i += n;
    e += en;
    b += bn;
  }
  out.append(utf8.substr(i));
  return out;
}

void GbkToBig5InPlace(std::string& text) { GbkToBig5(text); }
void Big5ToGbkInPlace(std::string& text) { Big5ToGbk(text); }

}  // namespace

const char* TextModeName(TextMode mode) {
  switch (mode) {
    case TextMode::kSimplified:
      return "simplified";
    case TextMode::kTraditional:
      return "traditional";
    default:
      return "auto";
  }
}

TextMode TextModeNamed(std::string_view name) {
  const std::string word = Lower(name);
  if (word == "simplified") return TextMode::kSimplified;
  if (word == "traditional") return TextMode::kTraditional;
  return TextMode::kAuto;
}

bool IsTraditionalMode(TextMode mode, std::string_view localeName, int codePage) {
  if (mode != TextMode::kAuto) return mode == TextMode::kTraditional;
  if (codePage == kCodePageBig5) return true;
  const std::string locale = Lower(localeName);
  if (locale.compare(0, 2, "zh") != 0 ||
      (locale.size() > 2 && std::string_view("_-.@").find(locale[2]) == std::string_view::npos))
    return false;
  // The territory or script after the language, up to the codeset.
  const std::string rest = locale.substr(2, locale.find('.') - 2);
  for (const char* traditional : {"_tw", "_hk", "_mo", "-tw", "-hk", "-mo", "hant"}) {
    if (rest.find(traditional) != std::string::npos) return true;
  }
  return false;
}

std::string ToTraditional(std::string_view utf8) {
  return ConvertThrough(utf8, kCodePageGbk, kCodePageBig5, GbkToBig5InPlace);
}

std::string ToSimplified(std::string_view utf8) {
  return ConvertThrough(utf8, kCodePageBig5, kCodePageGbk, Big5ToGbkInPlace);
}

}  // namespace lumo
