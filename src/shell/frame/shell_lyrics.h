#pragma once
// The parts of the window side's services that need no window system,
// shared by the window shells: the lyric step of a drawing pass, the test
// of whether the lyric displays still change by themselves, and the text
// of the notice a WAV export ends with.
//
// User-interface thread only.
#include <chrono>
#include <cstdint>
#include <string>

#include "engine/playback_engine.h"
#include "engine/wav_file.h"
#include "lyrics/lyric_state.h"
#include "playlist/playlist.h"
#include "settings/settings.h"

namespace lumo {

// What the panel says of a song without lyrics: that the online search
// is off, or how the last search for the song ended.
LyricNotice LyricNoticeFor(const Settings& settings, const std::string& songPath);

// LyricDisplays::LyricStep for the current song of `playlist` at
// `positionCs` (centiseconds); `lastStep` is the time of the previous
// step, updated.
void RunShellLyricStep(LyricState& lyrics, const Settings& settings, Playlist& playlist,
                       int64_t positionCs, std::chrono::steady_clock::time_point& lastStep);

// LyricDisplays::LyricsAnimating: a pending reload, or in lyric mode a
// fade or a transient message still to be replaced while the song plays.
bool LyricDisplaysAnimating(const LyricState& lyrics, const PlaybackEngine& engine);

// What the user hears when the export of `songPath` ended; empty when
// nothing is to be said (the program is ending).
std::u16string WavExportNotice(const WavExportReport& report, const std::string& songPath);

}  // namespace lumo
