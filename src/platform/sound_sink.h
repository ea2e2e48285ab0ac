#pragma once
// The sound device as the playback engine sees it: a device that creates
// looping PCM buffers, and the buffers themselves. A buffer is a ring of
// bytes that the device plays round and round from its play cursor once
// Play is called; the engine writes into the part the cursor has passed.
//
// The engine calls every buffer operation either on the thread that opens
// a song or on its streaming thread, never on two threads at once for the
// same operation sequence (Lock ... Unlock happens on one thread). Volume,
// Play and Stop may come from the user-interface thread while the
// streaming thread refills; implementations make that safe.
#include <cstdint>
#include <memory>

namespace lumo {

// Results of the buffer operations.
enum class SoundResult {
  kOk,
  kFailed,
  kBufferLost,  // the buffer's memory was taken away; Restore, then lock again
};

// Buffer description flags (the values of the looping buffer interface the
// engine was designed against).
constexpr uint32_t kSoundCtrlVolume = 0x80;
constexpr uint32_t kSoundGetCurrentPosition2 = 0x10000;
constexpr uint32_t kSoundGlobalFocus = 0x8000;
constexpr uint32_t kSoundLocHardware = 0x4;
constexpr uint32_t kSoundLocSoftware = 0x8;

// Attenuation bounds, hundredths of a decibel.
constexpr int kSoundVolumeMin = -10000;  // silence
constexpr int kSoundVolumeMax = 0;       // full level

struct SoundBufferDesc {
  uint32_t flags = 0;
  uint32_t bytes = 0;       // size of the ring
  unsigned sampleRate = 0;  // 16-bit PCM, interleaved
  unsigned channels = 0;
};

// One region handed out by Lock: up to two pieces, the second one starting
// at the ring's beginning when the region wraps.
struct SoundRegion {
  uint8_t* piece1 = nullptr;
  uint32_t bytes1 = 0;
  uint8_t* piece2 = nullptr;
  uint32_t bytes2 = 0;
};

class SoundBuffer {
 public:
  // Releasing the buffer stops it.
  virtual ~SoundBuffer() = default;
  // Moves the play cursor.
  virtual SoundResult SetCurrentPosition(uint32_t offset) = 0;
  // Gives write access to `bytes` bytes from `offset`, wrapping at the
  // ring's end. The region stays locked until Unlock, on the same thread.
  virtual SoundResult Lock(uint32_t offset, uint32_t bytes, SoundRegion* region) = 0;
  virtual void Unlock(const SoundRegion& region) = 0;
  // Starts (or resumes) looping playback from the play cursor.
  virtual SoundResult Play() = 0;
  // Stops playback; the play cursor stays where it is.
  virtual void Stop() = 0;
  // The play cursor (and a write cursor, ahead of which it is safe to write).
  virtual SoundResult GetCurrentPosition(uint32_t* playCursor, uint32_t* writeCursor) = 0;
  // Gives a lost buffer its memory back.
  virtual SoundResult Restore() = 0;
  // Attenuation in hundredths of a decibel, kSoundVolumeMin..kSoundVolumeMax.
  virtual SoundResult SetVolume(int hundredthsOfDb) = 0;
};

class SoundSink {
 public:
  virtual ~SoundSink() = default;
  // Creates a looping buffer; null when the device cannot make one of this
  // description.
  virtual std::unique_ptr<SoundBuffer> CreateSoundBuffer(const SoundBufferDesc& desc) = 0;
};

}  // namespace lumo
