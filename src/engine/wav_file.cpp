/*
 * Writes a WAV file in one pass and patches its two size fields at the end. Open or OpenNew leads
 * to Start, which writes a header with zero sizes; Append adds samples and counts them; Finish
 * seeks back to store the counts, or Discard drops the file. The first failed write sets a flag
 * that turns later writes into no-ops, so a caller may check once after several.
 */
#include "engine/wav_file.h"

#include <cerrno>
#include <cstdio>

#include "platform/new_files.h"

namespace lumo {

const char* ExportResultName(ExportResult result) {
  switch (result) {
    case ExportResult::kDone:
      return "done";
    case ExportResult::kLimitReached:
      return "limit reached";
    case ExportResult::kUnplayable:
      return "not a playable song";
    case ExportResult::kWriteFailed:
      return "cannot be written";
    case ExportResult::kCut:
      return "cut";
  }
  return "unknown";
}

bool WavFile::Write(const void* data, size_t bytes) {
  if (failed_ || !file_) return false;
  if (std::fwrite(data, 1, bytes, file_) != bytes) {
    failed_ = true;
    error_ = errno != 0 ? errno : EIO;
  }
  return !failed_;
}

bool WavFile::Put32(uint32_t v) {
  // Lowest byte first, as WAV requires, whatever the host's byte order: 0x11223344 is written as
  // 44 33 22 11.
  unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                        static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  return Write(b, 4);
}

bool WavFile::Put16(uint16_t v) {
  unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
  return Write(b, 2);
}

bool WavFile::Open(const std::string& path, unsigned channels, unsigned sampleRate,
                   uint32_t dataLimit) {
  Finish();
  failed_ = false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  return Start(file, path, channels, sampleRate, dataLimit);
}

std::string NumberedWavPath(const std::string& path, int n) {
  if (n < 2) return path;
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  std::string number = " (" + std::to_string(n) + ")";
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + number;
  return path.substr(0, dot) + number + path.substr(dot);
}

bool WavFile::OpenNew(const std::string& path, unsigned channels, unsigned sampleRate,
                      uint32_t dataLimit) {
  Finish();
  failed_ = false;
  error_ = 0;
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  std::string temp;
  int error = 0;
  // Without a slash, npos + 1 wraps to 0, so the whole path is the file name.
  std::FILE* file = OpenTemporaryStream(folder, path.substr(slash + 1), &temp, &error);
  if (file == nullptr) {
    error_ = error;
    return false;
  }
  if (Start(file, temp, channels, sampleRate, dataLimit)) {
    wantedPath_ = path;
    return true;
  }
  error_ = error_ != 0 ? error_ : EIO;
  return false;
}

bool WavFile::TakeFreeName() {
  for (int n = 1; n <= kMaxNumberedNames; ++n) {
    const std::string candidate = NumberedWavPath(wantedPath_, n);
    // Trying the rename itself, with no existence check before it, leaves no gap in which another
    // writer could take the name. Only EEXIST moves on to the next number.
    if (RenameNoReplace(path_, candidate)) {
      path_ = candidate;
      return true;
    }
    if (errno != EEXIST) {
      error_ = errno;
      return false;
    }
  }
  error_ = EEXIST;
  return false;
}

bool WavFile::Start(std::FILE* file, const std::string& path, unsigned channels,
                    unsigned sampleRate, uint32_t dataLimit) {
  file_ = file;
  path_ = path;
  riffSize_ = 0;
  dataSize_ = 0;
  const uint32_t frame = channels > 0 ? channels * 2 : 1;
  // Stereo has 4-byte frames, so the default limit of 4294967257 becomes 4294967256 and a full
  // file never ends inside a frame.
  dataLimit_ = dataLimit - dataLimit % frame;
  Write("RIFF", 4);
  Put32(riffSize_);
  Write("WAVEfmt ", 8);
  Put32(18);
  Put16(1);
  Put16(static_cast<uint16_t>(channels));
  Put32(sampleRate);
  Put32(sampleRate * channels * 2);
  Put16(static_cast<uint16_t>(channels * 2));
  Put16(16);
  Put16(0);
  Write("data", 4);
  Put32(dataSize_);
  // The 46 header bytes less the 8 of "RIFF" and its size field; Append adds the samples.
  riffSize_ = 38;
  if (failed_) {
    Discard();
    return false;
  }
  return true;
}

uint32_t WavFile::Append(const void* data, uint32_t bytes) {
  if (!file_ || failed_) return 0;
  // The subtraction cannot wrap because dataSize_ never passes dataLimit_. With 100 bytes left, a
  // request for 200 takes 100.
  if (bytes > dataLimit_ - dataSize_) bytes = dataLimit_ - dataSize_;
  if (bytes == 0 || !Write(data, bytes)) return 0;
  riffSize_ += bytes;
  dataSize_ += bytes;
  return bytes;
}

bool WavFile::Finish() {
  if (!file_) return false;
  bool ok = !failed_;
  // Offset 4 holds the RIFF size and 42 the data size. The first failing step skips the rest, but
  // the file is still closed below.
  ok = ok && std::fseek(file_, 4, SEEK_SET) == 0 && Put32(riffSize_);
  ok = ok && std::fseek(file_, 42, SEEK_SET) == 0 && Put32(dataSize_);
  ok = ok && std::fseek(file_, 0, SEEK_END) == 0;
  // The buffered bytes reach the file system here: a full disk shows now.
  ok = ok && std::fflush(file_) == 0;
  if (!wantedPath_.empty()) ok = ok && SyncFile(file_);
  if (!ok && error_ == 0) error_ = errno != 0 ? errno : EIO;
  if (std::fclose(file_) != 0 && ok) {
    ok = false;
    error_ = errno;
  }
  file_ = nullptr;
  // Only a complete file gets the name it is meant to have.
  if (ok && !wantedPath_.empty()) ok = TakeFreeName();
  wantedPath_.clear();
  if (!ok) {
    failed_ = true;
    std::remove(path_.c_str());
  }
  return ok;
}

void WavFile::Discard() {
  if (!file_) return;
  std::fclose(file_);
  file_ = nullptr;
  wantedPath_.clear();
  std::remove(path_.c_str());
}

std::string WavPathFor(const std::string& songPath) {
  size_t slash = songPath.rfind('/');
  size_t dot = songPath.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    return songPath + ".wav";
  }
  // Keeps the dot: "a/x.mp3" gives "a/x.wav". A song named "a/x.wav" maps to itself, so exporting
  // it relies on OpenNew not replacing files.
  return songPath.substr(0, dot + 1) + "wav";
}

}  // namespace lumo
