#pragma once
// A 16-bit PCM WAV file with the 46-byte header (18-byte format chunk)
// that "Save to wav" writes. The sizes in the header are written as 0 at
// open and filled in by Finish. Every write, seek and the close are
// checked; a file that could not be written whole is removed, never left
// looking complete.
#include <cstdint>
#include <cstdio>
#include <string>

namespace lumo {

constexpr uint32_t kWavHeaderBytes = 46;
// The most PCM bytes a WAV file can describe: its RIFF size (38 + data)
// is a 32-bit number.
constexpr uint32_t kWavMaxDataBytes = 0xFFFFFFFFu - 38;

// How an export ended.
enum class ExportResult {
  kDone,          // the whole song is in the file
  kLimitReached,  // the file is full (WAV's 4 GiB limit): complete up to there
  kUnplayable,    // the song cannot be opened; no file was made
  kWriteFailed,   // the file could not be created or written; none is left
  kCut,           // stopped before its end (program exit); the file was removed
};

// "done", "limit reached", ...
const char* ExportResultName(ExportResult result);

// How an export ended: its result, the file written (empty when none is
// left) and the errno value of a failed write (0 otherwise).
struct WavExportReport {
  ExportResult result = ExportResult::kDone;
  std::string path;
  int error = 0;
};

class WavFile {
 public:
  WavFile() = default;
  ~WavFile() { Finish(); }
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;

  // Creates (or replaces) the file and writes the header; false when the
  // file cannot be created or written (nothing is left then). At most
  // `dataLimit` bytes of PCM are taken (rounded down to whole frames).
  bool Open(const std::string& path, unsigned channels, unsigned sampleRate,
            uint32_t dataLimit = kWavMaxDataBytes);
  // As Open, but never replaces a file, and the file has its name only
  // once complete: it is written as a temporary file beside `path`
  // (OpenTemporaryFile) and Finish renames it to `path`, or when a file of
  // that name exists to the first free "NAME (2).wav", "NAME (3).wav", ...
  // (never over a file, so two writers never share one). path() names the
  // temporary file until then, the file made after; error() says why none
  // could be.
  bool OpenNew(const std::string& path, unsigned channels, unsigned sampleRate,
               uint32_t dataLimit = kWavMaxDataBytes);
  // Appends PCM up to the limit; the bytes taken (fewer once the limit is
  // reached). 0 after a failed write, which marks the file failed.
  uint32_t Append(const void* data, uint32_t bytes);
  // Writes the final sizes and closes the file; true when the file is
  // complete. A failed file is removed. Safe to call repeatedly (false
  // when nothing was open).
  bool Finish();
  // Closes and removes the file, however far it got.
  void Discard();

  bool IsOpen() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }
  // The errno value of the last failure (0 while none).
  int error() const { return error_; }
  bool Failed() const { return failed_; }
  bool Full() const { return dataSize_ >= dataLimit_; }
  uint32_t riffSize() const { return riffSize_; }
  uint32_t dataSize() const { return dataSize_; }

 private:
  static constexpr int kMaxNumberedNames = 9999;
  bool Start(std::FILE* file, const std::string& path, unsigned channels, unsigned sampleRate,
             uint32_t dataLimit);
  bool Write(const void* data, size_t bytes);
  bool Put32(uint32_t v);
  bool Put16(uint16_t v);
  // Renames the finished temporary file to the first free name for
  // `wantedPath_`; false (error() set) when none can be taken.
  bool TakeFreeName();

  std::FILE* file_ = nullptr;
  std::string path_;
  std::string wantedPath_;  // OpenNew's name for the file, until it is finished
  bool failed_ = false;
  int error_ = 0;
  uint32_t riffSize_ = 0;
  uint32_t dataSize_ = 0;
  uint32_t dataLimit_ = kWavMaxDataBytes;
};

// The path a song is exported to: everything after the last "." of the
// file name replaced by "wav"; a name without "." gets ".wav" appended.
std::string WavPathFor(const std::string& songPath);
// `path` with " (n)" before its extension ("a/x.wav", 2 -> "a/x (2).wav");
// `path` itself for n below 2.
std::string NumberedWavPath(const std::string& path, int n);

}  // namespace lumo
