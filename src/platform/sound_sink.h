#pragma once
// The sound device as the playback engine sees it: a sink that makes
// looping PCM buffers, and the buffers themselves.
//
// A buffer is a ring of `bytes` bytes of interleaved 16-bit PCM. Once Play
// is called, the device takes bytes at the play cursor, period by period,
// and moves the cursor on, wrapping at the ring's end; the engine writes
// the part of the ring that the cursor has passed. After each period that
// moved the cursor, the device calls the buffer's `periodPlayed` callback
// with the bytes it took: that is what wakes the engine's streaming thread,
// which otherwise sleeps (RefillBytes says how much it may let go by).
//
// Threads and locks (the engine's own locks are named in playback_engine.h):
// - The user-interface thread creates a buffer when a song opens, fills it
//   once, starts it, and sets its volume; it pauses (Stop) and resumes
//   (Play) it. Destroying it happens on the user-interface thread (Stop) or
//   on the engine's streaming thread (song over), never while the engine
//   holds a lock that the user-interface thread takes.
// - The engine's streaming thread reads the play cursor and writes the
//   passed part of the ring between Lock and Unlock, decoding straight into
//   the region. A buffer never holds a lock of its own from Lock to Unlock:
//   the device goes on playing the rest of the ring meanwhile.
// - The device's own thread (SDL's audio thread) copies bytes out of the
//   ring, moves the cursor and calls `periodPlayed`. It never waits for the
//   engine: a region that is still locked when the cursor reaches it is
//   played as silence, and the cursor waits at its start.
// Each member below says who calls it and what it may block on.
#include <cstdint>
#include <functional>
#include <memory>

namespace lumo {

// Attenuation bounds, hundredths of a decibel.
constexpr int kSoundVolumeMin = -10000;  // silence
constexpr int kSoundVolumeMax = 0;       // full level

struct SoundBufferDesc {
  uint32_t bytes = 0;       // size of the ring, a whole number of frames
  unsigned sampleRate = 0;  // 16-bit PCM, interleaved
  unsigned channels = 0;    // 1 or 2
};

// One region handed out by Lock: up to two pieces, the second one starting
// at the ring's beginning when the region wraps.
struct SoundRegion {
  uint8_t* piece1 = nullptr;
  uint32_t bytes1 = 0;
  uint8_t* piece2 = nullptr;
  uint32_t bytes2 = 0;
};

// What the device has done with a buffer's bytes, for the play clock.
struct SoundProgress {
  uint64_t bytesTaken = 0;     // bytes taken from the ring since the buffer was made
  uint32_t lastTakeBytes = 0;  // bytes of the last period taken
  int64_t takenAtNs = 0;       // steady clock (ns) of the last take; 0: none yet
  uint32_t heldBytes = 0;      // bytes still ahead of the speaker when a period is taken
};

class SoundBuffer {
 public:
  // Stops playback and closes the device. No `periodPlayed` call runs
  // after it. A back end may close the device on a thread of its own (the
  // SDL sink does: its device finishes its period there); one that closes
  // it here blocks for up to one device period, so the engine never
  // destroys a buffer under a lock that the user-interface thread takes.
  virtual ~SoundBuffer() = default;

  // Gives write access to `bytes` bytes from `offset` (both within the
  // ring), wrapping at the ring's end. One region at a time; the region
  // stays the writer's until Unlock. Called by the thread that owns the
  // buffer at that moment: the opening user-interface thread before the
  // streaming thread exists, then only the streaming thread. Never blocks
  // on the device (takes the buffer's internal lock only briefly). False
  // when the arguments are out of range or a region is already locked.
  virtual bool Lock(uint32_t offset, uint32_t bytes, SoundRegion* region) = 0;
  // Hands the region back; the device may play it from now on. Same thread
  // as Lock. Brief internal lock only.
  virtual void Unlock(const SoundRegion& region) = 0;

  // Starts or resumes looping playback from the play cursor; a resume
  // fades in over a few milliseconds. User-interface thread (open, resume),
  // under the engine's buffer lock. The first Play may open the device
  // (SDL: a few milliseconds), so that its first period is the ring's
  // first bytes; otherwise a brief internal lock only. False when the
  // device refuses.
  virtual bool Play() = 0;
  // Stops playback: the device's next period fades out over a few
  // milliseconds, then the cursor stays where it is and `periodPlayed` is
  // not called until the next Play. User-interface thread (pause, stop), under
  // the engine's buffer lock. Brief internal lock only.
  virtual void Stop() = 0;

  // Where the device will take its next byte, 0..bytes-1. Streaming thread,
  // once per refill. Brief internal lock only.
  virtual uint32_t PlayCursor() const = 0;
  // The device's progress (see SoundProgress). Any thread. Brief internal
  // lock only. A device that cannot tell reports nothing taken.
  virtual SoundProgress Progress() const { return {}; }

  // How many bytes the engine may let the device take before it refills:
  // a device of short periods saves the engine a wake-up for each. 0:
  // after every period. Any thread.
  virtual uint32_t RefillBytes() const { return 0; }

  // Attenuation in hundredths of a decibel, kSoundVolumeMin..kSoundVolumeMax;
  // it applies to the next period the device plays. User-interface thread,
  // under the engine's buffer lock. False for a value out of range or when
  // the device refuses.
  virtual bool SetVolume(int hundredthsOfDb) = 0;
};

class SoundSink {
 public:
  // Called on the device's thread after each period that moved the play
  // cursor. It must return at once (no waiting, no device calls): the
  // engine only sets a flag and wakes its streaming thread.
  using PeriodPlayed = std::function<void(uint32_t bytesTaken)>;

  virtual ~SoundSink() = default;
  // Creates a buffer of the description, silent (not playing), cursor at 0,
  // contents undefined until written. Null when the device cannot make one.
  // User-interface thread; may block while the device opens (the SDL sink
  // opens it at the first Play instead). `periodPlayed` may be empty.
  virtual std::unique_ptr<SoundBuffer> CreateSoundBuffer(const SoundBufferDesc& desc,
                                                         PeriodPlayed periodPlayed) = 0;
  // Nothing is to play for a while. With no buffer open, a device that
  // holds libraries or drivers while idle lets them go; the next
  // CreateSoundBuffer takes them again (SDL: loading it again takes a few
  // milliseconds more). A buffer open now keeps them. User-interface thread.
  virtual void Rest() {}
};

}  // namespace lumo
