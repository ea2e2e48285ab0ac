#pragma once
// The effect values one player shares with its playback engines (the
// player's engine and every "Save to wav" export engine it starts). The
// composition root (or lumo-tool, a benchmark, a test) owns one and hands
// it to each engine it makes; it must outlive them.
//
// Threads: the user-interface thread writes every member. The streaming and
// export threads read equalizerOn, tempoChange, pitchSemitones and the two
// ReplayGain values at each block; tempoChange and pitchSemitones are also
// written by them (a change of one resets the other). masterVolume is
// written by PlaybackEngine::SetVolume and read by the user-interface
// thread.
#include <atomic>

namespace lumo {

// ReplayGain: 0 off, 1 track gain (the default), 2 album gain.
enum ReplayGainMode { kReplayGainOff = 0, kReplayGainTrack = 1, kReplayGainAlbum = 2 };

struct EffectValues {
  std::atomic<int> equalizerOn{0};     // 0/1
  std::atomic<int> tempoChange{0};     // percent; 0 = unchanged speed
  std::atomic<int> pitchSemitones{0};  // semitones; 0 = unchanged pitch
  std::atomic<int> replayGainMode{kReplayGainTrack};
  std::atomic<int> replayGainPreampTenths{0};  // added to every song's gain, in tenths of a dB
  // 0..100, the first argument of every PlaybackEngine::SetVolume call.
  std::atomic<int> masterVolume{100};
};

}  // namespace lumo
