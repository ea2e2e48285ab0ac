// play, export, sound-check: the playback engine from the command line.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "command.h"
#include "engine/effect_values.h"
#include "engine/engine_events.h"
#include "engine/playback_engine.h"
#include "engine/song_loudness.h"
#include "engine/sound_output.h"
#include "engine/wav_export.h"
#include "engine/wav_file.h"
#include "platform/sound_sink_sdl.h"

namespace lumo::tool {
namespace {

// What helps when no sound device opens: on Linux another SDL driver, on
// Windows only the device itself.
#ifdef _WIN32
constexpr const char* kNoDeviceHint = "check that a playback device is connected and enabled";
#else
constexpr const char* kNoDeviceHint = "try SDL_AUDIODRIVER=dummy or disk";
#endif

// Runs the playback engine for three commands: playing songs through the sound device, exporting
// one song to a WAV file, and testing that a device opens. ParseOptions fills a PlayOptions, and
// ApplyEffects copies it into the EffectValues that the engine or the export works from. While
// playing, engine events arrive through a queue, and a single loop takes them, prints them and
// moves the song index along. The sound system must be started before the engine is made and shut
// down only after the engine is gone.
struct PlayOptions {
  std::string song;
  std::vector<std::string> songs;  // play: every song named, in order
  // Negative means no seek was asked for, since RunPlay acts only on values from 0 up.
  double seek = -1.0;
  double seconds = -1.0;  // negative: to the end
  int volume = 100;
  bool eq = false;
  int tempo = 0;
  int pitch = 0;
  // ParseOptions stores a position in its list off, track, album here, so the engine's mode
  // numbers must keep that order.
  int replayGain = kReplayGainTrack;
  int preampTenths = 0;
};

// The whole text must be a number: "12x" fails because the scan stops at the x. Empty text needs
// its own test, since there the scan also ends on the closing zero byte.
bool ParseNumber(const std::string& text, double* value) {
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  return !text.empty() && end && *end == '\0';
}

// Parses SONG and the options; `playOnly` admits --seek, --seconds and
// --volume. False on a usage error.
bool ParseOptions(const Args& args, bool playOnly, PlayOptions* o) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    double v = 0;
    if (!args.IsOption(i)) {
      if (!o->song.empty() && !playOnly) return false;
      if (o->song.empty()) o->song = a;
      o->songs.push_back(a);
      continue;
    }
    if (a == "--eq") {
      o->eq = true;
      continue;
    }
    if (a == "--replaygain") {
      static const char* const kModes[] = {"off", "track", "album"};
      if (i + 1 >= args.size()) return false;
      const std::string& mode = args[++i];
      o->replayGain = -1;
      for (int m = 0; m < 3; ++m) {
        if (mode == kModes[m]) o->replayGain = m;
      }
      if (o->replayGain < 0) return false;
      continue;
    }
    if (i + 1 >= args.size() || !ParseNumber(args[i + 1], &v)) return false;
    ++i;
    if (a == "--tempo") {
      o->tempo = static_cast<int>(v);
    } else if (a == "--pitch") {
      o->pitch = static_cast<int>(v);
    } else if (a == "--preamp") {
      o->preampTenths = static_cast<int>(std::lround(v * 10));
    } else if (playOnly && a == "--seek") {
      o->seek = v;
    } else if (playOnly && a == "--seconds") {
      o->seconds = v;
    } else if (playOnly && a == "--volume") {
      o->volume = static_cast<int>(v);
    } else {
      return false;
    }
  }
  return !o->song.empty();
}

// Sets the effects; when both tempo and pitch are given the tempo change
// wins, as in the player.
void ApplyEffects(EffectValues& effects, const PlayOptions& o) {
  // The volume is not set here; RunPlay hands it to the engine itself.
  effects.equalizerOn = o.eq ? 1 : 0;
  effects.replayGainMode = o.replayGain;
  effects.replayGainPreampTenths = o.preampTenths;
  effects.pitchSemitones = o.pitch;
  effects.tempoChange = o.tempo;
}

void PrintEvent(EngineEvent event) {
  std::printf("event %s\n", EngineEventName(event));
  // Flushed at once so that a program reading through a pipe sees each event as it happens.
  std::fflush(stdout);
}

void PrintPlaying(const PlaybackEngine& engine) {
  std::printf("playing %s: %u Hz, %u channel(s)%s, %u kbit/s, %lld s, driver %s\n",
              engine.filePath().c_str(), engine.sampleRate(), engine.channels(),
              engine.sbr() ? ", SBR" : "", engine.averageBitrate() / 1000,
              static_cast<long long>(engine.DurationSeconds()), SoundDriverName().c_str());
  std::fflush(stdout);
}

// Starts songs[*index], or the first playable one after it (an unplayable
// song is reported and skipped, as in the player); false when none plays.
bool StartFrom(PlaybackEngine& engine, const std::vector<std::string>& songs, size_t* index) {
  for (; *index < songs.size(); ++*index) {
    const PlayResult started = engine.Play(songs[*index]);
    if (started.started) {
      PrintPlaying(engine);
      return true;
    }
    std::fprintf(stderr, "lumo-tool: %s: not a playable M4A song: %s\n", songs[*index].c_str(),
                 started.reason.c_str());
  }
  return false;
}

// The list is known in full: every song after the one started is named at
// once, so each is ready long before it is wanted.
void NameNext(PlaybackEngine& engine, const std::vector<std::string>& songs, size_t index) {
  engine.PrepareNext("");
  for (size_t n = index + 1; n < songs.size(); ++n) engine.AppendNext(songs[n]);
}

// How long to wait for an event: until the next print or the end of the
// run, a fifth of a second once the stream has closed.
std::chrono::milliseconds WaitFor(const PlayOptions& o, std::chrono::steady_clock::time_point start,
                                  std::chrono::steady_clock::time_point nextPrint, bool closed) {
  using Clock = std::chrono::steady_clock;
  auto wake = nextPrint;
  if (o.seconds >= 0) {
    wake = std::min(wake, start + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(o.seconds)));
  }
  auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(wake - Clock::now());
  if (closed) wait = std::chrono::milliseconds(200);
  return std::clamp(wait, std::chrono::milliseconds(1), std::chrono::milliseconds(1000));
}

// Plays the songs from songs[index] on: the position once a second and
// every event, until the last song ends or the run's time is up.
void PlaySongs(PlaybackEngine& engine, EngineEventQueue& queue, const PlayOptions& o,
               size_t index) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  auto nextPrint = start;
  bool closed = false, ended = false;
  while (!ended) {
    auto now = Clock::now();
    if (o.seconds >= 0 && now - start >= std::chrono::duration<double>(o.seconds)) break;
    if (now >= nextPrint) {
      std::printf("position %lld s\n", static_cast<long long>(engine.PlaySeconds()));
      std::fflush(stdout);
      nextPrint += std::chrono::seconds(1);
    }
    // Sleep until the next print, the end of the run or an event.
    EngineEvent event;
    if (queue.Take(&event, WaitFor(o, start, nextPrint, closed))) {
      PrintEvent(event);
      if (event == EngineEvent::kSongChanged) {
        ++index;
        PrintPlaying(engine);
      } else if (event == EngineEvent::kSongEnded) {
        // No hand-over (another format, or the next song did not
        // open): the next playable song starts on a new stream.
        ++index;
        closed = false;
        ended = !StartFrom(engine, o.songs, &index);
        if (!ended) NameNext(engine, o.songs, index);
        continue;
      }
      closed = closed || event == EngineEvent::kStreamClosed;
    } else if (closed) {
      break;  // closed without an end of song
    }
  }
}

int RunPlay(const Args& args) {
  PlayOptions o;
  if (!ParseOptions(args, true, &o)) return Usage("play");
  EngineEventQueue queue;
  if (SoundStartup(SoundConfig{}) != 0) {
    return Fail(std::string("no sound device (") + kNoDeviceHint + ")", 1);
  }
  int status = 0;
  {
    EffectValues effects;
    PlaybackEngine engine(effects, SoundDevice(), queue.Handler());
    engine.SetVolume(effects.masterVolume, o.volume);
    ApplyEffects(effects, o);
    size_t index = 0;  // the song heard
    if (!StartFrom(engine, o.songs, &index)) {
      status = Fail(o.song + ": not a playable M4A song");
    } else {
      if (o.seek >= 0) engine.Seek(o.seek);
      NameNext(engine, o.songs, index);
      PlaySongs(engine, queue, o, index);
      engine.Stop();
    }
  }
  EngineEvent event;
  while (queue.Take(&event, std::chrono::milliseconds(0))) PrintEvent(event);
  SoundShutdown();
  return status;
}

int RunExport(const Args& args) {
  PlayOptions o;
  if (!ParseOptions(args, false, &o)) return Usage("export");
  EffectValues effects;
  ApplyEffects(effects, o);
  std::promise<WavExportReport> done;
  StartWavExport(effects, o.song, [&done](const WavExportReport& r) { done.set_value(r); });
  const WavExportReport report = done.get_future().get();
  const std::string wav = report.path.empty() ? WavPathFor(o.song) : report.path;
  switch (report.result) {
    case ExportResult::kDone:
      break;
    case ExportResult::kLimitReached:
      std::fprintf(stderr, "lumo-tool: %s: the song passes the WAV limit of 4 GiB; cut there\n",
                   wav.c_str());
      break;
    case ExportResult::kUnplayable:
      return Fail(o.song + ": not a playable M4A song");
    case ExportResult::kWriteFailed:
    case ExportResult::kCut:
      return Fail(wav + ": cannot be written" +
                      (report.error != 0 ? std::string(": ") + std::strerror(report.error) : ""),
                  1);
  }
  std::printf("%s\n", wav.c_str());
  return 0;
}

int RunSoundCheck(const Args& args) {
  if (!args.empty()) return Usage("sound-check");
  std::string error;
  // Opens a sink directly, without the engine or its event queue, and lets it go on return.
  auto sink = OpenDefaultSoundSink(44100, &error);
  if (!sink) return Fail("no sound device: " + error, 1);
  std::printf("sound device ready (driver %s)\n", SoundDriverName().c_str());
  return 0;
}

ToolCommand play{"play",
                 "SONG... [--seek S] [--seconds N] [--volume V] [--eq] [--tempo N] [--pitch N] [--replaygain off|track|album] [--preamp DB]",
                 "play through the sound device, the songs one after another without a gap "
                 "where their formats match, printing the position each second and each "
                 "engine event; 1 when there is no sound device",
                 RunPlay};
// The usage leaves out --seek, --seconds and --volume, which ParseOptions refuses for export.
ToolCommand exportWav{"export", "SONG [--eq] [--tempo N] [--pitch N] [--replaygain off|track|album] [--preamp DB]",
                      "save the song as a WAV file beside it (\"Save to wav\"); prints its path",
                      RunExport};
ToolCommand soundCheck{"sound-check", "", "0 when a sound device opens, 1 when none does",
                       RunSoundCheck};

}  // namespace
}  // namespace lumo::tool
