/*
 * Splits text in a given code page into characters and maps character codes to Unicode.
 * NextTextChar classifies the character that starts at a byte position, trying DecodeUtf8 and
 * IsWideCodePoint for UTF-8 or a lead and trail pair for other code pages, and falls back to a
 * single byte. A caller walks a text by adding each returned length to its position. CodePointOf
 * starts from a code instead: it rebuilds the bytes, converts them to UTF-8 and reads the result
 * with the same decoder. No state is kept between calls.
 */
#include "graphics/text_chars.h"

#include <string>

#include "platform/code_page.h"

namespace lumo {

size_t DecodeUtf8(std::string_view text, size_t pos, char32_t* codePoint) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  size_t length;
  char32_t value;
  // Bytes 0x80 to 0xC1 and those above 0xF4 reach the last branch: they are continuation bytes or
  // could only begin an overlong or out-of-range form.
  if (lead < 0x80) {
    length = 1;
    value = lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
  } else {
    return 0;
  }
  // Checked before the loop, which would otherwise read past the end of a truncated sequence.
  if (pos + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E3 80 80 starts as 3, becomes 0xC0, then 0x3000.
    value = (value << 6) | (byte(pos + i) & 0x3F);
  }
  // Overlong forms, surrogates and values beyond Unicode are not characters.
  static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  // The minimum is looked up by length, so E0 80 80, three bytes giving 0, fails against 0x800.
  if (value < kMinimum[length] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
    return 0;
  }
  *codePoint = value;
  return length;
}

bool IsWideCodePoint(char32_t c) {
  struct Range {
    char32_t first, last;
  };
  static constexpr Range kWide[] = {
      {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},
      {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xA960, 0xA97F},   {0xAC00, 0xD7A3},
      {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},
      {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD},
      {0x30000, 0x3FFFD},
  };
  for (const Range& r : kWide) {
    if (c >= r.first && c <= r.last) return true;
  }
  return false;
}

TextChar NextTextChar(std::string_view text, size_t pos, int codePage) {
  TextChar ch;
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead == ' ') {
    ch.kind = CharKind::kSpace;
    ch.code = ch.codePoint = ' ';
    return ch;
  }
  if (codePage == kCodePageUtf8 && lead >= 0x80) {
    char32_t cp = 0;
    size_t length = DecodeUtf8(text, pos, &cp);
    // Length 0 means a malformed sequence; control then drops to the single-byte case below, so
    // the walk still moves on by one byte.
    if (length > 1) {
      ch.kind = IsWideCodePoint(cp) ? CharKind::kWide : CharKind::kNarrow;
      ch.code = 0x80000000u | cp;
      ch.codePoint = cp;
      ch.length = length;
      return ch;
    }
  } else if (IsLeadByte(codePage, lead) && pos + 1 < text.size()) {
    ch.kind = CharKind::kDoubleByte;
    // Lead 0xB0 with trail 0xA1 gives 0xB0A1. codePoint stays 0 here; CodePointOf can supply it
    // from the code.
    ch.code = lead * 256u + static_cast<unsigned char>(text[pos + 1]);
    ch.length = 2;
    return ch;
  }
  ch.kind = CharKind::kSingleByte;
  ch.code = lead;
  ch.codePoint = lead < 0x80 ? lead : 0;
  return ch;
}

char32_t CodePointOf(uint32_t code, bool doubleByte, int codePage) {
  std::string bytes;
  if (doubleByte) bytes.push_back(static_cast<char>(code >> 8));
  bytes.push_back(static_cast<char>(code & 0xFF));
  if (!doubleByte && code < 0x80) return code;
  std::string utf8;
  if (!ConvertCodePage(codePage, kCodePageUtf8, bytes, &utf8) || utf8.empty()) return 0;
  char32_t cp = 0;
  // The whole converted text must be exactly one code point. A failed decode returns 0, which
  // cannot equal the size because an empty result was refused above.
  return DecodeUtf8(utf8, 0, &cp) == utf8.size() ? cp : 0;
}

}  // namespace lumo
