#pragma once
// The lyric state of one player: the current song's timeline, the lyric
// mode and what the desktop lyric line shows. The composition root (or a
// test, a benchmark) owns one and hands it to the lyric functions.
//
// Threads: the user-interface thread owns every member but
// `reloadLyrics`, the one value other threads (the lyric search worker,
// the lyric-file drop) write: they set it after writing the current
// song's lyric file; the frame's lyric step takes it on the user-interface
// thread and reloads.
#include <atomic>
#include <cstdint>
#include <string>

#include "lyrics/lyric_timeline.h"

namespace lumo {

// What the no-lyrics notice says.
enum class LyricNotice {
  kNoLyrics,      // no lyric file (and no search ran for the song)
  kNothingFound,  // the online search found nothing
  kUnreachable,   // the online search could not reach a source
  kSearchOff,     // the online search is switched off
};

struct LyricState {
  LyricTimeline timeline;
  // 1 while lyrics are shown (the lyric button); not saved.
  int lyricMode = 0;
  // What the no-lyrics notice says (the shell sets it before each lyric
  // step), and what the one drawn said.
  LyricNotice notice = LyricNotice::kNoLyrics;
  LyricNotice shownNotice = LyricNotice::kNoLyrics;
  std::atomic<int> reloadLyrics{0};

  // The desktop lyric line (lyric_window.h). What it shows: the ANSI code
  // page, or GBK for a transient message; at most kWindowTextMaxBytes.
  std::string windowText;
  // 0..255: brightness and opacity of the text.
  int windowLevel = 0;
  // The characters of windowText sung so far (a fraction: part of the
  // next one) for a line with word times; -1 for any other text.
  double windowSung = -1;
  double lastDrawnSung = -1;
  // The translation shown under windowText (ANSI code page; "" for none).
  std::string windowTranslation;
  // The level the lyric step last drew with.
  int lastDrawnLevel = 0;
  // Milliseconds during which the lyric step leaves the window alone.
  uint32_t holdTime = 0;
  // A message (ANSI code page) the panel shows in its middle row while
  // holdTime runs; emptied when it has run out.
  std::string panelMessage;
};

}  // namespace lumo
