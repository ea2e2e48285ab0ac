/*
 * Stops playback when the engine's file is the one about to be written; the returned hook keeps a
 * reference, so the engine must outlive it.
 */
#include "convert/playback_release.h"

namespace lumo {

void StopPlaybackOf(PlaybackEngine& engine, const std::string& target) {
  if (!target.empty() && engine.filePath() == target) engine.Stop();
}

std::function<void(const std::string&)> ReleaseFromPlayback(PlaybackEngine& engine) {
  return [&engine](const std::string& target) { StopPlaybackOf(engine, target); };
}

}  // namespace lumo
