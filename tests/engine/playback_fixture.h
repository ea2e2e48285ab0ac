#pragma once
// Shared by the engine tests: a sound device whose cursor the test moves,
// the engine's message queue, and the reference PCM of a song.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/effect_values.h"
#include "engine/engine_events.h"
#include "engine/playback_engine.h"
#include "engine/wav_file.h"
#include "support/manual_sound_sink.h"
#include "support/test_support.h"

namespace lumo::test {

// Every access unit after unit 0 decoded in order by a decoder of its own:
// what the pipeline must deliver when no effect is on.
std::vector<uint8_t> ReferencePcm(const std::string& path);

// Waits (up to a limit that only catches hangs) until `expected` events
// are waiting in `queue`, then takes every waiting event, oldest first.
std::vector<EngineEvent> TakeEvents(EngineEventQueue& queue, size_t expected);

// The two event sequences of a stream.
inline const std::vector<EngineEvent> kClosedOnly{EngineEvent::kStreamClosed};
inline const std::vector<EngineEvent> kClosedThenEnded{EngineEvent::kStreamClosed,
                                                       EngineEvent::kSongEnded};

// Exports `song` with `effects` ("Save to wav"); the result.
ExportResult ExportSong(EffectValues& effects, const std::string& song,
                        uint32_t dataLimit = kWavMaxDataBytes);

// Switches every effect of `effects` off.
void EffectsOff(EffectValues& effects);

// Exports in a temporary folder, with effect values of its own.
class ExportTest : public ::testing::Test {
 protected:
  // A copy of a test song in the temporary folder, named `name`.
  std::string Song(const std::string& source, const std::string& name);
  EffectValues effects_;
  TempDir dir_;
};

class PlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Plays the cursor forward in steps of `step` bytes until the engine's
  // thread has closed the stream; false if it never does.
  bool PlayToEnd(PlaybackEngine& engine, uint32_t step);
  // Moves the cursor by `bytes` and waits for the engine to refill.
  void Advance(uint32_t bytes);

  EffectValues effects_;
  ManualSoundSink sink_;
  EngineEventQueue queue_;
};

}  // namespace lumo::test
