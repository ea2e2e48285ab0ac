#pragma once
// GBK <-> BIG5 conversion of Chinese texts: a character table, then a
// phrase fix list, both program data compiled into the executable.
//
// In traditional mode (the 950 code page) the system's own GBK texts and
// lyrics are shown in BIG5 (GbkToBig5), and BIG5 text is turned back into
// GBK for stored lyrics and searches (Big5ToGbk). The conversions work on
// GBK and BIG5 bytes whatever the current code page is; callers decide
// when to use them.
//
// Threads: LoadConversionTables runs once at start-up before any other
// thread converts text, FreeConversionTables at shutdown after they have ended;
// in between the tables are only read, so the conversions may run on any
// thread at once.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace lumo {

// The table resources, in load order, and the texts shown when one is missing.
inline constexpr const char* kBig5ToGbkTableName = "BIG52GBKS.bin";
inline constexpr const char* kGbkToBig5TableName = "GBKS2BIG5.bin";
inline constexpr const char* kBig5ToGbkFixName = "BIG52GBKS.fix";
inline constexpr const char* kGbkToBig5FixName = "GBKS2BIG5.fix";
inline constexpr size_t kBig5ToGbkTableSize = 27946;  // 89 leads x 157 trails x 2
inline constexpr size_t kGbkToBig5TableSize = 47880;  // 126 leads x 190 trails x 2

using ResourceLookup = std::span<const unsigned char> (*)(std::string_view name);

// Loads the two character tables and the two fix lists from the program's
// data (or from `lookup`, for tests). A missing one shows "Could not open
// file NAME !" in a message box and leaves its direction without it: no
// character table converts nothing, no fix list converts by characters
// alone. True when all four were found.
bool LoadConversionTables(ResourceLookup lookup = nullptr);
// Frees the two character tables; the fix lists stay until exit.
void FreeConversionTables();

// Convert `text` in place, up to its NUL or `maxLength` bytes when that is
// not 0 and comes first; the length never changes. ASCII bytes and a lone
// lead byte at the end are left alone.
void GbkToBig5(char* text, size_t maxLength = 0);
void Big5ToGbk(char* text, size_t maxLength = 0);
// The same over a whole string (up to its first NUL byte).
void GbkToBig5(std::string& text);
void Big5ToGbk(std::string& text);

}  // namespace lumo
