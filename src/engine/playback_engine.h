#pragma once
// PlaybackEngine plays one M4A song at a time: its PlaybackPipeline (the
// MP4 reader and the AAC decoder, tempo or pitch change, equalizer) feeds a
// streaming thread that writes into a looping buffer of the sound device
// whenever the device has played a period. It tells the player
// (EngineEvent) when a stream closes and when a song ends by itself. A
// WavExport (wav_export.h) runs a pipeline of its own into a WAV file.
//
// Threads and locks:
// - The public operations are called on the user-interface thread (Stop
//   also on the conversion worker's); controlMutex_ serialises them.
// - The streaming thread decodes and writes the buffer without any lock
//   that the user-interface thread takes; it sleeps until the device has
//   played what the buffer lets go by (RefillBytes) or a seek waits
//   (PeriodPlayed), a stop or a resume.
// - stateMutex_ makes pause/resume and the thread's decision to end one
//   step each: an engine is playing, paused with its song, or closed.
// - bufferMutex_ guards the soundBuffer_ pointer for the short buffer calls
//   (volume, pause, resume); the buffer is destroyed (which waits for the
//   device) only after it has been taken out from under that lock.
// The positions and the format are read through the accessors, from any
// thread; every field that the streaming thread writes is atomic.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/effect_values.h"
#include "engine/engine_events.h"
#include "engine/open_failure.h"
#include "engine/play_clock.h"
#include "engine/playback_pipeline.h"
#include "engine/song_decoder.h"
#include "platform/sound_sink.h"

namespace lumo {

// Size of the looping buffer for a format: half a second, at least 22050
// bytes, in whole frames.
uint32_t BufferBytesFor(unsigned sampleRate, unsigned channels);

// Where a seek to `seconds` lands: the real frame to decode from, and the
// play position before the whole buffer is rewritten from there.
struct SeekPosition {
  uint64_t frame = 0;
  int64_t bytesPlayed = 0;
};
SeekPosition SeekPositionFor(double seconds, unsigned sampleRate, int channels,
                             uint32_t bufferBytes, uint64_t songFrames);

// How long before a song's end the engine asks for the song to follow.
constexpr double kHandOverLeadSeconds = 3.0;

class PlaybackEngine : private PlaybackPipeline::Feed {
 public:
  // `effects` (the player's effect values) and `sink` (the sound device;
  // null while there is none) must outlive the engine. `events` receives
  // the engine's events on its streaming thread (engine_events.h); it may
  // be empty.
  PlaybackEngine(EffectValues& effects, SoundSink* sink, EngineEventHandler events);
  ~PlaybackEngine() override;
  PlaybackEngine(const PlaybackEngine&) = delete;
  PlaybackEngine& operator=(const PlaybackEngine&) = delete;

  // Whether a song is open, and whether it is held.
  enum class State { kClosed, kPlaying, kPaused };

  // Opens the song and starts it; the result says whether it plays and,
  // when not, why. An engine still streaming is stopped first.
  PlayResult Play(const std::string& path);
  // Ends the streaming thread (which reports only kStreamClosed) and
  // closes the song.
  void Stop();
  // Pauses a playing engine (the buffer stops, the thread is held) or
  // resumes a paused one; nothing on a closed engine.
  void TogglePause();
  // Asks the streaming thread to go on from `seconds` into the song (at its
  // next refill; the play clock shows the target meanwhile). Any thread.
  void Seek(double seconds);
  // The seek bar is held: the window shows the bar's own position until a
  // seek is carried out (which releases it) or ReleaseSeekBar.
  void HoldSeekBar() { seekBarHeld_ = true; }
  void ReleaseSeekBar() { seekBarHeld_ = false; }
  // Names the song to follow the playing one without a gap (any thread;
  // the player answers kNextSongWanted with it). The streaming thread
  // opens it ahead; when its sample rate and channels match it follows
  // the current song's last sample in the same stream, else the current
  // song ends as usual. An empty path drops a prepared song.
  void PrepareNext(const std::string& path);
  // Names one more song to follow the last one named (a known list).
  void AppendNext(const std::string& path);
  // Drops the prepared song; false when there was none to drop (a song
  // whose samples are already queued plays: kSongChanged will follow).
  bool DropNext();
  // Releases every per-song resource; harmless when repeated. Called from
  // outside while a thread streams, it ends the thread first.
  void Close();
  // The sound device to play the next song on, for a device that opens
  // after the engine is made (null: none; a song then does not start).
  void SetSoundSink(SoundSink* sink);
  // Applies master x volume / 100 to the buffer; stores both. 0, or -1 when
  // there is no sound device or the buffer rejects the volume.
  int SetVolume(int master, int volume);
  // volume := 100; 0.
  int ResetVolume();

  State state() const { return state_.load(); }
  // A song is open (playing or paused).
  bool IsOpen() const { return state() != State::kClosed; }
  bool IsPaused() const { return state() == State::kPaused; }
  // The seek asked for and not yet carried out, in seconds; negative: none.
  double pendingSeek() const { return seekRequest_.load(); }
  bool seekBarHeld() const { return seekBarHeld_.load(); }

  // The song heard: its format and positions. Any thread.
  int64_t bytesPlayed() const { return bytesPlayed_.load(); }  // PCM bytes the play cursor passed
  int currentSample() const { return currentSample_.load(); }  // access units handed to the decoder
  uint32_t sampleCount() const { return sampleCount_.load(); }
  bool sbr() const { return sbr_.load() != 0; }
  unsigned sampleRate() const { return sampleRate_.load(); }
  unsigned channels() const { return channels_.load(); }
  uint32_t averageBitrate() const { return averageBitrate_.load(); }
  uint64_t songFrames() const { return songFrames_.load(); }  // the real length in frames

  std::string filePath() const;
  // Why the last Play left the engine closed; kNone once a song plays.
  OpenFailure openFailure() const { return openFailure_.load(); }
  EffectValues& effects() const { return effectValues_; }
  uint32_t bufferBytes() const { return bufferBytes_; }
  int volume() const { return volume_.load(); }
  // The play clock: the song time of the sample being heard now, in
  // microseconds (between the device's periods too, at any tempo; frozen
  // while paused; the target of a pending seek). 0 while closed. Any
  // thread.
  int64_t PositionMicros() const { return PositionMicrosAt(SteadyNanos()); }
  // The same at `nowNs` of the steady clock (SteadyNanos).
  int64_t PositionMicrosAt(int64_t nowNs) const;
  // The same in centiseconds (the lyric timeline's unit).
  int32_t PositionCentis() const { return static_cast<int32_t>(PositionMicros() / 10000); }
  // Play position in whole seconds.
  int64_t PlaySeconds() const;
  // Song length in whole seconds.
  int64_t DurationSeconds() const;

 private:
  int OpenSong(std::string* reason);
  void PublishFormat(const StreamFormat& f);
  void PollNextSong();
  // The pipeline's feed: the decode position and the gapless hand-over.
  void Decoded(const SongDecoder& song) override;
  bool SongRanOut() override;
  void CheckHandOverHeard();
  void CancelHandOver();
  int OpenAndStart(std::string* reason);
  std::unique_ptr<SoundBuffer> OpenBuffer(SoundSink& device);
  void FillFirst(SoundBuffer& buffer);
  void StopLocked();
  void EndStreamThread();
  void ReleaseSong();
  int SetVolumeLocked(int master, int volume);
  int Refill();
  bool RefillCycle();
  uint32_t FillPiece(uint8_t* piece, uint32_t bytes);
  bool WriteRegion(uint32_t offset, uint32_t bytes, SoundRegion* pieces, uint32_t* produced);
  void SeekTo(double target, uint32_t cursor);
  bool TakeSeek(uint32_t cursor);
  void StreamLoop();
  bool WaitCycle();
  void PeriodPlayed(uint32_t bytesTaken);
  void SetHeld(bool held);
  void SignalStop();
  void Notify(EngineEvent event) const;

  EffectValues& effectValues_;
  SoundSink* sink_;  // guarded by controlMutex_
  const EngineEventHandler events_;
  std::atomic<State> state_{State::kClosed};
  std::atomic<int64_t> bytesPlayed_{0};
  std::atomic<int> currentSample_{0};
  std::atomic<uint32_t> sampleCount_{0};
  std::atomic<uint8_t> sbr_{0};
  std::atomic<unsigned> sampleRate_{0};
  std::atomic<unsigned> channels_{0};
  std::atomic<uint32_t> averageBitrate_{0};
  std::atomic<uint64_t> songFrames_{0};
  std::atomic<double> seekRequest_{-1.0};  // seconds; negative: none
  std::atomic<bool> seekBarHeld_{false};
  std::string filePath_;
  mutable std::mutex pathMutex_;  // filePath_, written by the streaming thread at a hand-over
  PlaybackPipeline pipeline_;     // the song being decoded

  // Gapless hand-over. nextMutex_ (a leaf lock) guards the first three.
  std::mutex nextMutex_;
  std::deque<std::string> nextPaths_;   // the songs named to follow, in order
  std::unique_ptr<SongDecoder> next_;   // opened ahead by the streaming thread
  std::string nextFailed_;              // a path that did not open (not retried)
  // Songs whose decoding ended but which are still (to be) heard, oldest
  // first, each with the pipeline byte where the song after it starts.
  struct SongChange {
    std::unique_ptr<SongDecoder> outgoing;
    int64_t boundary = 0;
  };
  std::deque<SongChange> changes_;
  bool nextWanted_ = false;             // kNextSongWanted posted for this song
  // Bytes the pipeline delivered (since the open or a seek) at the play cursor.
  int64_t playedOut_ = 0;

  // Output.
  std::unique_ptr<SoundBuffer> soundBuffer_;
  uint32_t bufferBytes_ = 0;
  uint32_t refillPos_ = 0;
  int64_t queuedBytes_ = 0;  // song audio in the buffer not yet played
  bool ranOut_ = false;      // the pipeline has delivered its last byte
  uint64_t writeIndex_ = 0;  // output index of the next byte written (PlayClock)
  mutable PlayClock clock_;
  // A hand-over whose junction the play clock has not been told yet: the
  // outgoing song's length in frames (the next song's frame 0 follows its
  // last), and whether it happened during the fill under way (whose
  // starting frame then still counts in the outgoing song's frames).
  struct ClockJoin {
    bool pending = false;
    double outgoingEnd = 0;
    bool duringFill = false;
  };
  ClockJoin clockJoin_;
  // Tells the clock which song frames output bytes [outStart, +bytes)
  // carry, `before` and `after` as NextOutputSongFrame gave them around
  // the fill; splits them at a pending junction.
  void TellClock(uint64_t outStart, uint32_t bytes, double before, double after);
  std::atomic<int> volume_{100};
  std::atomic<OpenFailure> openFailure_{OpenFailure::kNone};

  // Streaming thread. Its wake-up flags are guarded by signalMutex_, a
  // leaf lock (nothing else is taken while it is held).
  std::thread streamThread_;
  std::mutex signalMutex_;
  std::condition_variable signal_;
  bool stopSignalled_ = false;
  bool periodPlayed_ = false;  // the device took enough since the last refill
  uint32_t takenSinceWake_ = 0;  // bytes the device took since the last wake-up
  uint32_t refillBytes_ = 0;     // the buffer's RefillBytes
  bool held_ = false;          // paused: no refills
  std::atomic<int> stoppedByUser_{0};

  mutable std::mutex controlMutex_;  // the public operations
  std::mutex stateMutex_;            // pause/resume against the thread's end
  mutable std::mutex bufferMutex_;   // the soundBuffer_ pointer
};

}  // namespace lumo
