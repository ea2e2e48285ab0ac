#include "convert/converted_before.h"

#include <cstdlib>
#include <filesystem>

#include "engine/song_file.h"
#include "platform/path_form.h"
#include "tags/audio_length.h"

namespace lumo {

namespace {

constexpr int kAacFrame = 2048;  // output samples of one AAC frame with SBR
constexpr int kMp3Frame = 1152;

// Modified after `than`, or in the same tick of the file system's clock
// (a few milliseconds: a file written right after another may carry the
// same time).
bool NotOlderThan(const std::string& path, const std::string& than) {
  std::error_code a, b;
  auto made = std::filesystem::last_write_time(FileSystemPath(path), a);
  auto source = std::filesystem::last_write_time(FileSystemPath(than), b);
  return !a && !b && made >= source;
}

}  // namespace

bool IsConvertedFrom(const std::string& m4a, const std::string& source) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(FileSystemPath(m4a), error) || !NotOlderThan(m4a, source))
    return false;
  SongFile song;
  AacDecoder decoder;
  StreamFormat format;
  if (song.Open(m4a) != 0 || song.SelectTrack(decoder, &format) != 0) return false;
  // A file cut short has fewer access units than its index lists.
  if (format.sampleCount != song.reader()->SampleCount(format.track) || format.sampleRate == 0)
    return false;
  int sourceMs = AudioLengthMs(source);
  if (sourceMs < 0) return false;
  const double rate = format.sampleRate;
  const double songMs = format.frames * 1000.0 / rate;
  const double toleranceMs = (kAacFrame + kMp3Frame) * 1000.0 / rate + 1.0;
  return std::abs(songMs - sourceMs) <= toleranceMs;
}

}  // namespace lumo
