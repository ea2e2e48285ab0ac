#pragma once
// UTF-8 recognition, code-page coverage tests and the ring converters
// between the ANSI code page, GBK, UTF-8 and UTF-16.
#include <cstddef>
#include <string_view>

namespace lumo {

// True when the bytes up to the first NUL (or the end of the view) form
// UTF-8 sequences: a lead byte 0xC0-0xDF, 0xE0-0xEF, 0xF0-0xF7, 0xF8-0xFB
// or 0xFE-0xFF, 0xFC-0xFD followed by 1, 2, 3, 4 or 5 bytes 0x80-0xBF.
// Overlong forms and surrogate code points pass; "" and ASCII pass.
bool IsUtf8(std::string_view text);
inline bool IsUtf8(const char* text) { return IsUtf8(std::string_view(text)); }

// True when some of the `count` UTF-16 units cannot be written in code
// page 950 (BIG5) / 936 (GBK). An empty text gives false.
bool HasCharOutside950(const char16_t* text, size_t count);
bool HasCharOutside936(const char16_t* text, size_t count);

// Ring converters: each returns its NUL-terminated result in the next slot
// of a ring owned by the calling thread, valid until that thread has called
// the same converter as many more times as it has slots. Text that does not
// fit a slot is cut at a character boundary.
inline constexpr size_t kAnsiToWideSlots = 4, kAnsiToWideSlotUnits = 4096;
inline constexpr size_t kGbkToUtf8Slots = 16, kGbkToUtf8SlotBytes = 2048;
inline constexpr size_t kUtf8ToWideSlots = 16, kUtf8ToWideSlotUnits = 2048;

// The ANSI code page to UTF-16.
const char16_t* AnsiToWide(const char* text);
// GBK (code page 936) to UTF-8.
const char* GbkToUtf8(const char* text);
// UTF-8 to UTF-16.
const char16_t* Utf8ToWide(const char* text);

}  // namespace lumo
