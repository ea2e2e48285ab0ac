#pragma once
// Code pages. Two are the player's own:
// - the "ANSI code page" (AnsiCodePage): the encoding in which the player
//   keeps its texts inside (playlist titles, tags, lyric lines, notices).
//   It is UTF-8, whatever the locale, so no character is lost on the way
//   in; tests may set another.
// - the locale's code page (LocaleCodePage): the locale's codeset, which is
//   also the file system's encoding of names. GBK/GB2312/GB18030 locales
//   are 936, BIG5 locales 950, UTF-8 and the C locale 65001; any other
//   codeset is known by its iconv name and has no lead bytes. It is used
//   only at the edges: to show a file name, to store a lyric file where
//   the code page is the rule, and to choose the text mode.
// Paths are never converted: they stay the bytes the system gave.
//
// Conversions go through iconv. Nothing here keeps state between calls but
// the cached code page, so every function may be called from any thread.
#include <cstddef>
#include <string>
#include <string_view>

namespace lumo {

constexpr int kCodePageGbk = 936;
constexpr int kCodePageBig5 = 950;
constexpr int kCodePageUtf8 = 65001;
constexpr int kCodePageUtf16 = 1200;     // UTF-16LE, for conversions only
constexpr int kCodePageUtf16Be = 1201;   // UTF-16BE, for conversions only
constexpr int kCodePageGb18030 = 54936;  // GB18030, for conversions only
// A locale codeset that is none of the above (e.g. ISO-8859-1): known by
// AnsiCodesetName(), single-byte as far as lead bytes go.
constexpr int kCodePageOther = 1;

// The code page of the texts kept inside: UTF-8 unless a test set another.
int AnsiCodePage();
// The locale's code page (cached after the first call), or the one a test set.
int LocaleCodePage();
// Sets both code pages, for tests; 0 goes back to UTF-8 and the locale's.
void SetAnsiCodePage(int codePage);
// Sets the locale's code page alone, for tests; 0 goes back to the locale's.
void SetLocaleCodePage(int codePage);
// The name of the locale whose language the user reads (LC_ALL, else
// LC_MESSAGES, else LANG; "" when none is set), e.g. "zh_TW.UTF-8".
std::string LocaleLanguageName();
// The locale's codeset name as iconv knows it (e.g. "GBK", "BIG5", "UTF-8").
std::string AnsiCodesetName();

// True when `b` starts a double-byte character in the code page: 0x81-0xFE
// in 936 and 950, never in UTF-8 or single-byte code pages.
bool IsLeadByte(int codePage, unsigned char b);
inline bool IsLeadByte(unsigned char b) { return IsLeadByte(AnsiCodePage(), b); }

// Converts `in` from one code page to another (936, 950, 65001, 1200, 1201,
// 54936, or
// the current ANSI code page's own codeset when it is none of these).
// Characters the target lacks, and invalid input sequences, become "?"
// (U+003F); the result is false when any such replacement happened.
bool ConvertCodePage(int from, int to, std::string_view in, std::string* out);

// Text in code page `from` as UTF-8; a byte sequence that does not decode
// becomes U+FFFD (a visible mark), one for each character's bytes. False
// when any such replacement happened.
bool DecodeToUtf8(int from, std::string_view in, std::string* out);

// How a file name (or a whole path) is shown: its bytes decoded from the
// file system's encoding into the ANSI code page. A name that is valid
// UTF-8 is taken as UTF-8 (today's systems write names in UTF-8, and a
// playlist saved under a UTF-8 locale keeps them); any other is decoded
// from the locale's code page; bytes that decode in neither show as
// U+FFFD. The path itself is never changed by this.
std::string PathTextShown(std::string_view path);

// A text kept inside in the locale's code page, for a terminal ("?" for
// what the code page lacks), and a terminal's text as kept inside.
std::string TextForLocale(std::string_view text);
std::string TextFromLocale(std::string_view text);

// The code page a path's bytes are in, to find a separator byte in them:
// UTF-8 when they are valid UTF-8, else the locale's.
int PathCodePage(std::string_view path);

// UTF-16 text into a code page, as ConvertCodePage (false when a
// character became "?").
bool Utf16ToCodePage(std::u16string_view utf16, int codePage, std::string* out);

// Shorthands for the current ANSI code page.
std::string AnsiToUtf8(std::string_view ansi);
std::string Utf8ToAnsi(std::string_view utf8);
std::u16string AnsiToUtf16(std::string_view ansi);
std::string Utf16ToAnsi(std::u16string_view utf16);
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// The position of the last `separator` byte that is not the trail byte of
// a double-byte character: walks from the start, stepping over each
// double-byte character (lead byte plus one). npos when there is none.
// In UTF-8 every byte below 0x80 is a character of its own, so this is the
// plain last occurrence.
size_t FindLastSeparator(std::string_view text, char separator, int codePage);
inline size_t FindLastSeparator(std::string_view text, char separator) {
  return FindLastSeparator(text, separator, AnsiCodePage());
}

// Cuts a text kept inside to at most `limit` characters as the user sees
// them when it is UTF-8 (a field's limit is its characters, whatever their
// bytes); in a double-byte code page, to `limit` bytes as CutAtCharBoundary.
std::string CutToLimit(std::string_view text, size_t limit, int codePage);

// Cuts `text` to at most `maxBytes` bytes without splitting a character
// (a double-byte character, or a UTF-8 sequence in the 65001 code page).
std::string CutAtCharBoundary(std::string_view text, size_t maxBytes, int codePage);

}  // namespace lumo
