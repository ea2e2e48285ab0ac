#pragma once
// Lyric files the user brings, removes and corrects: a dropped ".lrc" file
// stored as the current song's lyrics, the removal of a song's lyric file,
// and the lyric offset keys, which store the file's "[offset:]" line.
//
// User-interface thread only; the questions are Yes/No message boxes
// (platform/message_box.h) with the caption "Lumo".
#include <string>
#include <string_view>

#include "lyrics/lyric_state.h"

namespace lumo {

// Asks "确定是 "NAME" 的歌词 ?" for the current song `songPath`; on Yes
// stores the dropped file as that song's lyric file in `lyricsDir`
// (LyricFilePath):
// Unicode content converted by StoreLyricText, any other bytes copied
// unchanged (replacing the old file), then sets reloadLyrics. False when
// nothing was stored (No, unreadable or unwritable file). Questions are
// texts in the ANSI code page.
// When the locale's code page cannot hold its characters the file is
// stored in UTF-8 and the desktop line says so (kStoredInUtf8Note).
inline constexpr const char* kStoredInUtf8Note = "歌词里有本地编码存不下的字，已存为 UTF-8";
bool ImportLyricFile(LyricState& lyrics, const std::string& lyricsDir,
                     const std::string& droppedPath, const std::string& songPath);

// Asks "确定删除 "NAME.lrc" 歌词 ?" and on Yes deletes the song's lyric
// file in `lyricsDir` (LyricFilePath). The loaded lines stay until the
// next load. True when a file was deleted.
bool RemoveLyricFile(const std::string& lyricsDir, const std::string& songPath);

// True for a dropped file's name whose extension (from its last ".")
// begins with ".lrc", in any case.
bool IsLyricFileName(const std::string& path);

// The lyric text with its offset moved by `deltaMs` milliseconds (positive:
// lines come earlier): every "[offset:N]" line gets N + deltaMs, and when
// no offset line comes before the first timed line a new one is put at the
// start. All other bytes stay as they are. UTF-16 files (with signature)
// are edited in UTF-16. `newOffsetMs` receives the offset that now applies
// from the start.
std::string ShiftOffsetInText(std::string_view bytes, int deltaMs, int* newOffsetMs);

// The offset keys (Alt+Left: deltaMs +500, Alt+Right: -500): rewrites the
// file the timeline was loaded from, replacing it atomically, requests a
// reload and shows the new offset on the desktop line and in the lyric
// panel's middle row for a second (holdTime). False, and nothing
// changed, when the lyrics did not come from a file or it cannot be
// written.
bool ShiftLyricOffset(LyricState& lyrics, int deltaMs);
// The message shown for an offset (UTF-8), e.g. "歌词提前 0.5 秒".
std::string OffsetMessageText(int offsetMs);

}  // namespace lumo
