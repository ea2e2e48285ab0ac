#pragma once
// Walking a text in the ANSI code page character by character, the way the
// font renderer draws and measures it.
//
// - In GBK and BIG5 a lead byte and the byte after it are one double-byte
//   character, drawn with the Chinese face; its code is lead x 256 + trail.
// - In UTF-8 a well-formed multi-byte sequence is one character drawn with
//   the Chinese face; it is wide when it is an East Asian wide or
//   full-width character. Its code is 0x80000000 + the code point, so that
//   it never meets a double-byte code in the glyph cache.
// - A space is a space; every other byte is a single-byte character drawn
//   with the Latin face, its code being the byte value.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lumo {

enum class CharKind { kDoubleByte, kWide, kNarrow, kSpace, kSingleByte };

struct TextChar {
  CharKind kind = CharKind::kSingleByte;
  uint32_t code = 0;       // the glyph cache's key for the character
  char32_t codePoint = 0;  // known for kWide, kNarrow, kSpace and bytes below 0x80
  size_t length = 1;       // bytes taken
};

// The character starting at `pos` (< text.size()). A lead byte takes its
// trail byte even when a byte limit ends between the two; a lead byte that
// ends the text is a single-byte character.
TextChar NextTextChar(std::string_view text, size_t pos, int codePage);

// The Unicode code point of a double-byte code or of a single byte in the
// code page; 0 when the code page has no such character.
char32_t CodePointOf(uint32_t code, bool doubleByte, int codePage);

// True for East Asian wide and full-width code points.
bool IsWideCodePoint(char32_t codePoint);

// The code point of the well-formed UTF-8 sequence at `pos` and its length
// in bytes; length 0 when the bytes there are not one.
size_t DecodeUtf8(std::string_view text, size_t pos, char32_t* codePoint);

}  // namespace lumo
