#pragma once
// The conversion worker's hold on the player: a song that is being written
// must not be playing (the engine holds its file open and reads it).
#include <string>

#include "convert/conversion_worker.h"
#include "engine/playback_engine.h"

namespace lumo {

// Stops `engine` when it plays `target`. Paths are compared byte for byte:
// on this system "Song.m4a" and "song.m4a" are two files, so one being
// written is no reason to stop the other.
void StopPlaybackOf(PlaybackEngine& engine, const std::string& target);

// ConversionHooks::releaseTarget for the program's engine.
std::function<void(const std::string&)> ReleaseFromPlayback(PlaybackEngine& engine);

}  // namespace lumo
