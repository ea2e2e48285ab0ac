/*
 * Gathers what the engine tests compare and drives playback by hand. The free functions turn
 * callbacks and queues into plain results: decoded bytes, a list of events, an export's outcome.
 * The fixture starts the sound system on sink_ before each test and shuts it down after; in
 * between, a successful Consume is followed by a wait for the refill, so test and engine advance
 * in turn.
 */
#include "playback_fixture.h"

#include <chrono>
#include <filesystem>
#include <future>

#include "engine/aac_decoder.h"
#include "engine/effect_values.h"
#include "engine/song_file.h"
#include "engine/sound_output.h"
#include "engine/wav_export.h"

namespace lumo::test {

std::vector<uint8_t> ReferencePcm(const std::string& path) {
  std::vector<uint8_t> pcm;
  StreamFormat f;
  DecodeSong(path, &f, [&pcm](const int16_t* frame, uint32_t bytes) {
    auto* p = reinterpret_cast<const uint8_t*>(frame);
    pcm.insert(pcm.end(), p, p + bytes);
  });
  return pcm;
}

// The events that close a stream; the advisory kNextSongWanted (a song
// within its last seconds asking for a follower) is left out.
std::vector<EngineEvent> TakeEvents(EngineEventQueue& queue, size_t expected) {
  std::vector<EngineEvent> taken;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    for (EngineEvent e : queue.TakeAll(0, std::chrono::seconds(0))) {
      if (e != EngineEvent::kNextSongWanted) taken.push_back(e);
    }
    // With expected 0 one sweep is enough. Otherwise events add up over the rounds, and the list
    // can be longer than expected, or shorter once the 20 seconds are over.
    if (expected == 0 || taken.size() >= expected || std::chrono::steady_clock::now() >= deadline)
      return taken;
    EngineEvent e;
    if (queue.Take(&e, std::chrono::milliseconds(100)) && e != EngineEvent::kNextSongWanted)
      taken.push_back(e);
  }
}

ExportResult ExportSong(EffectValues& effects, const std::string& song, uint32_t dataLimit) {
  std::promise<ExportResult> done;
  StartWavExport(
      effects, song, [&done](ExportResult result) { done.set_value(result); }, dataLimit);
  // Blocking here keeps done alive until the callback, which holds it by reference, has delivered
  // the result.
  return done.get_future().get();
}

std::string ExportTest::Song(const std::string& source, const std::string& name) {
  std::string path = dir_ / name;
  std::filesystem::copy_file(TestData(source), path);
  return path;
}

void EffectsOff(EffectValues& effects) {
  effects.equalizerOn = 0;
  effects.tempoChange = 0;
  effects.pitchSemitones = 0;
}

void PlaybackTest::SetUp() {
  SoundConfig config;
  config.device = &sink_;
  ASSERT_EQ(SoundStartup(config), 0);
}

void PlaybackTest::TearDown() { SoundShutdown(); }

void PlaybackTest::Advance(uint32_t bytes) {
  sink_.Consume(bytes);
  ASSERT_TRUE(sink_.WaitRefilled());
}

bool PlaybackTest::PlayToEnd(PlaybackEngine& engine, uint32_t step) {
  // The round limit ends a stream that never closes; WaitReleased then decides the result.
  for (int i = 0; i < 100000 && sink_.HasBuffer(); ++i) {
    if (!sink_.Consume(step)) break;
    if (!sink_.WaitRefilled()) return false;
  }
  return sink_.WaitReleased();
}

}  // namespace lumo::test
