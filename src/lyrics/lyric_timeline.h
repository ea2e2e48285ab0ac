#pragma once
// The lyric timeline: the current song's lyric lines as an ordered map
// from time (centiseconds) to text, a cursor on the current line, and the
// two fade counters the lyric panel counts down.
//
// The player's timeline is a member of its LyricState (lyric_state.h).
// User-interface thread only.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "lyrics/lrc_parser.h"

namespace lumo {

class PlaybackEngine;

class LyricTimeline {
 public:
  LyricTimeline() = default;
  LyricTimeline(const LyricTimeline&) = delete;
  LyricTimeline& operator=(const LyricTimeline&) = delete;

  // Empties the lines and reads the song's lyric file: the lyrics folder
  // `lyricsDir` + "/" + `*lyricFile` when that is a file name of the
  // folder (IsStoredLyricName), else LyricFilePath(lyricsDir, song).
  // A file found under the song's name is remembered in `*lyricFile`. A
  // file in any of the encodings of lyric_encoding.h is decoded. When no
  // file exists, time-stamped lyrics in the song's tags are used; when
  // there are none either and `lyricMode` is 1, the song goes to the lyric
  // search and `*lyricFile` is emptied. An empty or unreadable file loads
  // nothing and starts no search. Ends with ResetCursor().
  void Load(const std::string& songPath, std::string* lyricFile, int lyricMode,
            const std::string& lyricsDir);
  // Parses `text` (already in the parser's code page) as the lines.
  void LoadText(std::string_view text);

  // The cursor to the first line, both fades to 16.
  void ResetCursor();

  // Moves the cursor to the last line whose time is at most
  // position + `lyricLead` (the setting) (the first line when every line
  // is later); resets both fades when it moved forward. Starts from the
  // cursor, so normal play costs a comparison or two.
  void Advance(int32_t position, int lyricLead);
  // The play position (centiseconds) at which the line after the cursor
  // becomes current: its time less `lyricLead`; INT64_MAX when there is
  // none.
  int64_t NextMoment(int lyricLead) const;
  // The same, and while the current line's words are being sung, the
  // next step of their fill: `position` + kFillStepCs.
  int64_t NextMoment(int lyricLead, int32_t position) const;
  // The time of the line `offset` lines after the cursor (before it when
  // negative); false when there is none.
  bool LineTimeAt(int offset, int32_t* time) const;

  const LyricLines& lines() const { return lines_; }
  LyricLines::const_iterator cursor() const { return cursor_; }
  bool empty() const { return lines_.empty(); }
  // The file the lines came from ("" when none, or when they came from
  // the song's tags).
  const std::string& loadedFile() const { return loadedFile_; }

  int currentLineFade = 0;  // nothing to fade before the first load
  int previousLineFade = 0;
  // Without lines: whether the panel shows the search line (true) or the
  // no-lyrics notice; a change redraws it.
  bool noticeSearching = false;

 private:
  LyricLines lines_;
  LyricLines::const_iterator cursor_ = lines_.end();
  std::string loadedFile_;
};

// How often a word's fill moves on while it is sung (centiseconds).
inline constexpr int32_t kFillStepCs = 3;

// How far the singing of `line` has come at play position `position`
// (centiseconds, no lead): inside the word from byte `wordStart` to
// `wordEnd`, `part` (0..1) of its time gone. Before the first word all
// three are 0; after the last, both ends are the text's end. The last word
// lasts up to `lineEnd` (the next line's time), one second at most. False
// for a line without word times.
struct SungPart {
  size_t wordStart = 0;
  size_t wordEnd = 0;
  double part = 0;
};
bool SungPartAt(const LyricLine& line, int32_t position, int64_t lineEnd, SungPart* sung);
// The end of the line at `it` for SungPartAt: the next line's time, or
// INT64_MAX for the last line.
int64_t LineEndOf(const LyricLines& lines, LyricLines::const_iterator it);

// Reads a lyric file's bytes whole (NUL bytes included); false when it
// cannot be opened or read.
bool ReadLyricBytes(const std::string& path, std::string* bytes);

// True for a name that can only be a file in the lyrics folder: not
// empty, no "/", neither "." nor "..". A stored name that is not counts
// as none.
bool IsStoredLyricName(std::string_view name);

// `lyricsDir` + "/" + the song's file name with its extension replaced
// by "lrc" ("lrc" added when it has none).
std::string LyricFilePath(const std::string& lyricsDir, const std::string& songPath);

// The engine's play position in centiseconds: currentSample x 1024 x
// (2 with SBR) x 100 / sampleRate, in 64-bit arithmetic; 0 without a rate.
int32_t LyricPositionOf(int64_t currentSample, int sbr, unsigned sampleRate);
int32_t LyricPosition(const PlaybackEngine& engine);

// What Load calls for a song without a lyric file in lyric mode: the
// lyric search's queue. Unset (the default), no search starts.
using LyricSearchStarter = std::function<void(const std::string& songPath)>;
void SetLyricSearchStarter(LyricSearchStarter starter);

}  // namespace lumo
