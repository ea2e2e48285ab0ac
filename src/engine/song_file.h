#pragma once
// An M4A song opened for decoding: the file, the reader over it, and the
// choice of the audio track with its output format. Shared by playback,
// export and the probe.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/aac_decoder.h"
#include "engine/mp4_audio_reader.h"
#include "engine/mp4_gapless.h"
#include "engine/song_loudness.h"
#include "engine/mp4_stream_callbacks.h"
#include "engine/open_failure.h"
#include "platform/input_file.h"

namespace lumo {

// The stream format of a song's audio track.
struct StreamFormat {
  int track = -1;               // the track played
  uint32_t sampleCount = 0;     // access units
  uint8_t sbr = 0;              // 1: each access unit gives 2048 samples per channel
  uint8_t ps = 0;               // 1: parametric stereo (two channels from a mono core)
  unsigned sampleRate = 0;      // output rate, Hz
  uint8_t channels = 0;         // output channels, 1 or 2
  uint32_t averageBitrate = 0;  // bit/s, from the track's configuration
  uint32_t maxSampleSize = 0;   // bytes of the largest access unit
  // The real song inside the decoder's output (mp4_gapless.h): frames
  // dropped at the start, and the frames played after them.
  SongTrim::Source trimSource = SongTrim::Source::kNone;
  uint64_t delay = 0;
  uint64_t frames = 0;
  uint32_t decoderDelay = 0;  // frames the decoder lags (included in delay)
  SongLoudness loudness;      // ReplayGain or Sound Check, when tagged
  // Output frames of all access units decoded: sampleCount x 1024, x 2 with SBR.
  uint64_t DecodedFrames() const { return uint64_t{sampleCount} * 1024 * (sbr ? 2 : 1); }
};

class SongFile {
 public:
  SongFile() = default;
  ~SongFile() { Close(); }
  SongFile(const SongFile&) = delete;
  SongFile& operator=(const SongFile&) = delete;

  // Opens the file and walks its boxes; -1 when the file does not exist
  // or cannot be read.
  int Open(const std::string& path);
  // Picks the audio track and learns its format by decoding access unit 0
  // with `decoder`, which is left open, configured for that track and
  // fresh (unit 0 decodes again as if first), and reads where the song's
  // real samples lie.
  // -1 when no track carries a decoder configuration, the track has no
  // access unit to read (or claims units larger than AAC allows), none of
  // its audio data is in the file, or its first frame does not decode to a
  // format. A file cut short gives the count of the access units whose
  // bytes are all there (and says so on stderr). Also -1 when the declared
  // encoder delay and padding leave no song.
  int SelectTrack(AacDecoder& decoder, StreamFormat* format);
  void Close();
  // Why the last Open or SelectTrack failed, in a few words for the user
  // ("a raw AAC stream (ADTS), not an MP4 file"); empty after a success.
  const std::string& error() const { return error_; }
  // The kind of that failure; kNone after a success.
  OpenFailure failure() const { return failure_; }

  Mp4AudioReader* reader() { return reader_.get(); }
  // Opens `decoder` afresh with the selected track's configuration (a
  // clean state before decoding from a unit other than the next).
  int ResetDecoder(AacDecoder& decoder) const;
  // The song's audio track: the first one that carries a decoder
  // configuration (copied into `config` when given); -1 when none does.
  int AudioTrack(std::vector<uint8_t>* config = nullptr) const;

 private:
  InputFile file_;
  Mp4StreamCallbacks callbacks_;
  std::unique_ptr<Mp4AudioReader> reader_;
  std::string error_;
  OpenFailure failure_ = OpenFailure::kNone;
  std::vector<uint8_t> decoderConfig_;

  // Records `why` (a damaged song unless `kind` says otherwise); -1.
  int Refuse(const char* why, OpenFailure kind = OpenFailure::kDamaged);
  int RefuseWithoutTrack();
  uint32_t WholeSamples(int track);
  bool ReadTrim(int track, uint32_t libraryDelay, StreamFormat* f);
};

// Reads a song's stream format without playing it; 0 or -1 (format
// untouched, and the reason in *why when given).
int ProbeSong(const std::string& path, StreamFormat* format, std::string* why = nullptr);

// Decodes the whole song with no effects: exactly its real samples (the
// encoder delay and padding dropped, see StreamFormat), handed to `frame`
// a piece at a time. -1 when the song does not open, else 0; `format` is
// filled in before the first piece.
int DecodeSong(const std::string& path, StreamFormat* format,
               const std::function<void(const int16_t* pcm, uint32_t bytes)>& frame);

}  // namespace lumo
