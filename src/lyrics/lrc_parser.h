#pragma once
// The LRC grammar: lines of bracketed leading tags and a lyric text.
//
//   [ti:Moon River]          an ID tag line: adds nothing
//   [offset:500]             moves every later time tag 0.5 s earlier
//   [00:12.00][01:40.50]Moon river    two entries with one text
//   [00:12.34]               an entry with an empty text
//
// Time tags are "mm:ss" (5 bytes) or "mm:ss.xx" (8 bytes or more, the
// bytes after the eighth ignored); the digits are not checked. Times are
// centiseconds minus the running offset. The first line given for a time
// wins. Texts are in the code page given; lyric texts lose trailing
// spaces (ASCII and the full-width one of GBK/BIG5), and in traditional
// mode (950) are turned from GBK to BIG5. A text longer than 1023 bytes
// is cut at a character boundary.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace lumo {

using LyricLines = std::map<int32_t, std::string>;

inline constexpr size_t kLyricTextMaxBytes = 1023;

// The value of a tag's content (the bytes between its brackets) when it is
// a time tag, in centiseconds; false when it is not one.
bool ParseTimeTag(std::string_view content, int32_t* centiseconds);
// True when a tag's content (between "[" and "]") is an offset tag:
// "offset:" in any case, then its value. Other tags that begin with
// "off" ("[official:yes]") are not.
bool IsOffsetTag(std::string_view content);

// Adds the entries of an LRC text (ending at its first NUL byte) to
// `lines`, for the code page `codePage` (the system's ANSI code page in the
// program).
void ParseLrc(std::string_view text, int codePage, LyricLines* lines);

}  // namespace lumo
