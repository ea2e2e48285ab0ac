#include "convert/convert_file.h"

#include <filesystem>

#include "convert/conversion_paths.h"
#include "convert/runners.h"
#include "convert/wav_source.h"
#include "platform/new_files.h"
#include "platform/path_form.h"
#include "platform/process_info.h"
#include "tags/tag_copy.h"

namespace lumo {

namespace {

// A path as a program argument: one that begins with "-" would be read as
// an option.
std::string Argument(const std::string& path) { return path[0] == '-' ? "./" + path : path; }

std::string ProgramPath(const char* name) {
  std::string path = FindProgram(name);
  return path.empty() ? name : path;
}

uintmax_t FileSize(const std::string& path) {
  std::error_code error;
  uintmax_t size = std::filesystem::file_size(FileSystemPath(path), error);
  return error ? 0 : size;
}

void RemoveFile(const std::string& path) {
  std::error_code error;
  if (!path.empty()) std::filesystem::remove(FileSystemPath(path), error);
}

// Removes its file when it goes out of scope, unless released.
class TemporaryFile {
 public:
  TemporaryFile() = default;
  ~TemporaryFile() { RemoveFile(path); }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  bool Create(const std::string& folder, const std::string& stem, const char* suffix) {
    return CreateUniqueFile(folder, "." + stem + ".lumo-", suffix, &path);
  }
  std::string path;
};

int Fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return 0;
}

// The rates the encoder takes; ffmpeg's format negotiation keeps a rate
// in the list and picks the nearest one for any other.
constexpr const char* kEncoderRates =
    "aformat=sample_rates=16000|22050|24000|32000|44100|48000|64000|88200|96000";

// The percent the decoder's time leads up to while it feeds the encoder.
constexpr float kStreamSpan = 99.0f;

// A cancel flag that is always set: ends a program at once.
const std::atomic<bool> kEndNow{true};

int NoTemporaryFile(std::string* error, const std::string& folder) {
  return Fail(error, "cannot create a temporary file in " + (folder.empty() ? "." : folder));
}

}  // namespace

std::vector<std::string> DecoderArguments(const std::string& program, const std::string& source) {
  // Audio only ("-vn": no video is decoded), two channels of 16-bit PCM
  // (the encoder's parametric stereo refuses mono) at a rate the encoder
  // takes: the source's own when it is one, else the nearest (16 kHz for
  // any lower rate); as a WAV stream on standard output.
  return {program, "-nostdin", "-y",    "-i",  Argument(source), "-vn",  "-sn",
          "-dn",   "-ac",      "2",     "-af", kEncoderRates,    "-c:a", "pcm_s16le",
          "-f",    "wav",      "pipe:1"};
}

std::vector<std::string> EncoderArguments(const std::string& program, int bitrate,
                                          const std::string& wav, const std::string& m4a) {
  return {
      program, "-p",         "29", "-b", std::to_string(bitrate), wav.empty() ? "-" : Argument(wav),
      "-o",    Argument(m4a)};
}

namespace {

bool Cancelled(const std::atomic<bool>* cancel) { return cancel != nullptr && cancel->load(); }

// A job's two programs and what they share: its cancel flag, the percent
// and who watches it.
struct JobRun {
  const ConversionJob& job;
  std::string* error;
  const std::atomic<bool>* cancel;
  const std::function<void(float)>& watch;
  std::atomic<float>* progress;
};

// The decoder's WAV stream goes into the encoder as it is written; the
// progress follows the decoder's time up to kStreamSpan, and reaches 100
// when the encoder has ended.
bool EncodeStream(const JobRun& run, const std::string& m4a) {
  FdkaacRunner encoder(run.progress);
  encoder.WatchDisk(FolderOf(m4a));
  encoder.KeepInputOpen();
  std::string program = ProgramPath(kEncoderProgram);
  if (!encoder.Begin(EncoderArguments(program, run.job.bitrate, "", m4a))) {
    return encoder.End(run.error);
  }
  FfmpegRunner decoder(run.progress);
  decoder.WatchProgress(run.watch);
  decoder.FeedInto(&encoder, kStreamSpan);
  std::string decodeError;
  bool decoded = decoder.Run(DecoderArguments(ProgramPath(kDecoderProgram), run.job.sourcePath),
                             &decodeError, run.cancel);
  encoder.CloseInput();  // the stream's end
  std::string encodeError;
  bool encoded = encoder.End(&encodeError, decoded ? run.cancel : &kEndNow);
  if (decoded && encoded) return true;
  // The decoder's reason first: an encoder ended for its sake has none.
  if (run.error) *run.error = decoded ? encodeError : decodeError;
  return false;
}

// A WAV file the encoder takes as it is: the progress starts at 5.
bool EncodeFile(const JobRun& run, const std::string& m4a) {
  *run.progress = 5.0f;
  if (run.watch) run.watch(5.0f);
  FdkaacRunner encoder(run.progress);
  encoder.WatchProgress(run.watch);
  encoder.WatchDisk(FolderOf(m4a));
  return encoder.Run(
      EncoderArguments(ProgramPath(kEncoderProgram), run.job.bitrate, run.job.sourcePath, m4a),
      run.error, run.cancel);
}

}  // namespace

int ConvertFile(const ConversionJob& job, std::string* error, const std::atomic<bool>* cancel,
                const std::function<void(float)>& watch, std::atomic<float>* progress) {
  std::atomic<float> ownProgress{0.0f};
  if (progress == nullptr) progress = &ownProgress;
  std::string folder = FolderOf(job.targetPath);
  TemporaryFile encoded;
  if (!encoded.Create(folder, StemOf(job.targetPath), ".m4a")) {
    return NoTemporaryFile(error, folder);
  }
  const JobRun run{job, error, cancel, watch, progress};
  bool done = IsEncoderReadyWav(job.sourcePath) ? EncodeFile(run, encoded.path)
                                                : EncodeStream(run, encoded.path);
  if (!done) return 0;
  if (FileSize(encoded.path) == 0) return Fail(error, "the encoder wrote nothing");
  CopyTags(job.sourcePath, encoded.path);
  if (Cancelled(cancel)) return Fail(error, kCancelledError);
  if (!RenameNoReplace(encoded.path, job.targetPath)) {
    return Fail(error, job.targetPath + " exists or cannot be written");
  }
  encoded.path.clear();  // it is the target now
  *progress = 100.0f;
  if (watch) watch(100.0f);
  return 1;
}

}  // namespace lumo
