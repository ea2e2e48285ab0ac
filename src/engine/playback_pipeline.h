#pragma once
// PlaybackPipeline turns one song into the 16-bit PCM that is heard: the
// song's decoder feeds a decode-ahead buffer one access unit at a time,
// the song's ReplayGain is applied, and the effect chain (tempo or pitch
// change, equalizer) runs in place in the destination. The player's
// streaming thread and each WAV export own one; it is used by one thread
// at a time.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/effect_chain.h"
#include "engine/effect_values.h"
#include "engine/song_decoder.h"

namespace lumo {

class PlaybackPipeline {
 public:
  // What the pipeline tells its owner while it decodes (the player's
  // gapless hand-over and decode position). Called inside Fill.
  class Feed {
   public:
    virtual ~Feed() = default;
    // `song` has been asked for its next access unit.
    virtual void Decoded(const SongDecoder& song) = 0;
    // The song's decoding has run out: true when the owner has put the
    // song to follow in its place (Follow).
    virtual bool SongRanOut() = 0;
  };

  // `values` (the player's effect values) must outlive the pipeline; `feed`
  // may be null (the song ends where it ends).
  explicit PlaybackPipeline(EffectValues& values, Feed* feed = nullptr);

  // Takes the song to decode and readies the buffers and effects for its
  // format; the counts start at 0.
  void Start(std::unique_ptr<SongDecoder> song);
  // Drops the song, the buffers and the effects' state; harmless when repeated.
  void Release();
  // Delivers up to `bytes` bytes of PCM at `dest` (in whole frames); fewer
  // only when the song has run out, 0 once it had run out.
  uint32_t Fill(uint8_t* dest, uint32_t bytes);
  // The next sample given out is the song's real frame `frame`; what was
  // decoded ahead and what the effects held is dropped.
  void SeekToFrame(uint64_t frame);
  // From SongRanOut: `next` (of the same format) is decoded straight behind
  // the song that ran out, which is handed back; the frame count starts
  // again at `next`'s first frame.
  std::unique_ptr<SongDecoder> Follow(std::unique_ptr<SongDecoder> next);
  // Puts `song` in the place of the song being decoded, which is handed back.
  std::unique_ptr<SongDecoder> Replace(std::unique_ptr<SongDecoder> song);

  SongDecoder* song() const { return song_.get(); }
  bool ready() const { return !pcmBuffer_.empty(); }
  unsigned sampleRate() const { return sampleRate_; }
  unsigned channels() const { return channels_; }
  // Song frame of the next sample given out (below 0 while a song that
  // ran out still has samples waiting after a Follow).
  double NextOutputSongFrame() const;
  // Bytes given out, and decoded but not given out yet.
  int64_t delivered() const { return delivered_; }
  uint32_t waitingBytes() const { return pcmBytes_; }
  // Counts the bytes given out from `bytes` on (a seek replaces what was queued).
  void SetDelivered(int64_t bytes) { delivered_ = bytes; }
  // Song frame after the last decoded sample.
  int64_t decodedSongEnd() const { return decodedSongEnd_; }

 private:
  int Refill();
  void Deliver(uint32_t bytes, int64_t* remaining, uint32_t* delivered);
  uint32_t TakeDecoded(uint8_t* dest, int64_t remaining, bool effectsOn);
  void TakeReady(uint8_t* dest, int64_t* remaining, uint32_t* delivered);

  EffectValues& values_;
  Feed* feed_;
  std::unique_ptr<SongDecoder> song_;
  unsigned sampleRate_ = 0;
  unsigned channels_ = 0;
  std::vector<uint8_t> pcmBuffer_;
  uint32_t pcmBytes_ = 0;
  uint32_t refillThreshold_ = 0;
  EffectChain effects_;
  int64_t delivered_ = 0;
  int64_t decodedSongEnd_ = 0;
};

}  // namespace lumo
