#pragma once
// The LRC grammar: lines of bracketed leading tags and a lyric text.
//
//   [ti:Moon River]          an ID tag line: adds nothing
//   [offset:500]             moves every later time tag 0.5 s earlier
//   [00:12.00][01:40.50]Moon river    two entries with one text
//   [00:12.34]               an entry with an empty text
//   [00:12.00]<00:12.00>Moon <00:12.80>river<00:13.90>   word times
//   [00:12.00]月亮河         a second text of a time: the translation
//
// A time tag is "m:ss", "m:ss.f" or "m:ss:f": one or more minute digits,
// two second digits, a fraction of one to three digits after "." (one or
// two after ":"), digits only; the time is rounded to centiseconds after
// the running offset (milliseconds) is taken off. Anything else in
// brackets is not a time. Blanks may come before the first tag and
// between stacked time tags. A line of tags alone takes its time tags up
// to the first other tag; an offset tag first on such a line sets the
// offset ("[offset: -500 ]", blanks allowed).
//
// Word stamps "<m:ss.f>" inside a text are word times: they leave the text
// and each marks where a word begins (a stamp at the end marks where the
// last word ends). Stamps earlier than every time of their line count from
// the line's time. A line may also begin with a stamp and no tag: the
// stamp is its time.
//
// Texts are in the code page given; they lose leading blanks and trailing
// spaces (ASCII and the full-width one of GBK/BIG5/UTF-8), and in
// traditional mode (950) are turned from GBK to BIG5. A text longer than
// 1023 bytes is cut at a character boundary. The first text given for a
// time is its line; later ones are its translations.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace lumo {

// One word time of a line: from `time` (centiseconds, as the line's time)
// the text from byte `start` on is being sung, up to the next word's start.
struct LyricWord {
  int32_t time = 0;
  uint32_t start = 0;
  bool operator==(const LyricWord&) const = default;
};

struct LyricLine {
  std::string text;
  // Word times in time order (starts not decreasing, all within the text);
  // empty for a line without them.
  std::vector<LyricWord> words;
  // The later texts given for the same time, in file order.
  std::vector<std::string> translations;

  LyricLine() = default;
  LyricLine(std::string lineText) : text(std::move(lineText)) {}  // NOLINT: a plain line
  LyricLine(const char* lineText) : text(lineText) {}             // NOLINT: a plain line
  bool operator==(const LyricLine&) const = default;

  // The first translation that is neither empty nor the line's own text
  // again ("" when none).
  const std::string& Translation() const;
};

using LyricLines = std::map<int32_t, LyricLine>;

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
