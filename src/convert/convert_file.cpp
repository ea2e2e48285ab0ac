#include "convert/convert_file.h"

#include <filesystem>

#include "convert/conversion_paths.h"
#include "convert/runners.h"
#include "convert/wav_source.h"
#include "platform/new_files.h"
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
  uintmax_t size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

void RemoveFile(const std::string& path) {
  std::error_code error;
  if (!path.empty()) std::filesystem::remove(path, error);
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

int NoTemporaryFile(std::string* error, const std::string& folder) {
  return Fail(error, "cannot create a temporary file in " + (folder.empty() ? "." : folder));
}

}  // namespace

std::vector<std::string> DecoderArguments(const std::string& program, const std::string& source,
                                          const std::string& wav, int sampleRate) {
  // Audio only ("-vn": no video is decoded), two channels of 16-bit PCM:
  // the encoder's parametric stereo refuses mono.
  std::vector<std::string> args{program, "-nostdin", "-y",  "-i", Argument(source), "-vn",
                                "-sn",   "-dn",      "-ac", "2",  "-c:a",           "pcm_s16le"};
  if (sampleRate > 0) args.insert(args.end(), {"-ar", std::to_string(sampleRate)});
  args.insert(args.end(), {"-f", "wav", Argument(wav)});
  return args;
}

std::vector<std::string> EncoderArguments(const std::string& program, int bitrate,
                                          const std::string& wav, const std::string& m4a) {
  return {program, "-p", "29", "-b", std::to_string(bitrate), Argument(wav), "-o", Argument(m4a)};
}

namespace {

// Decodes the source into `wav`, again at the encoder's lowest rate when
// the source's own rate is below it. True when done.
bool Decode(const std::string& source, const std::string& wav, std::string* error,
            const std::atomic<bool>* cancel, const std::function<void(float)>& watch,
            std::atomic<float>* progress) {
  std::string program = ProgramPath(kDecoderProgram);
  FfmpegRunner decoder(progress);
  decoder.WatchProgress(watch);
  decoder.WatchDisk(FolderOf(wav));
  if (!decoder.Run(DecoderArguments(program, source, wav), error, cancel)) return false;
  WavFormat f;
  if (ReadWavFormat(wav, &f) && f.sampleRate >= kMinEncoderRate) return true;
  return decoder.Run(DecoderArguments(program, source, wav, kMinEncoderRate), error, cancel);
}

bool Cancelled(const std::atomic<bool>* cancel) { return cancel != nullptr && cancel->load(); }

}  // namespace

int ConvertFile(const ConversionJob& job, std::string* error, const std::atomic<bool>* cancel,
                const std::function<void(float)>& watch, std::atomic<float>* progress) {
  std::atomic<float> ownProgress{0.0f};
  if (progress == nullptr) progress = &ownProgress;
  std::string folder = FolderOf(job.targetPath);
  std::string stem = StemOf(job.targetPath);
  std::string wav = job.sourcePath;
  TemporaryFile decoded;
  if (!IsEncoderReadyWav(job.sourcePath)) {
    if (!decoded.Create(folder, stem, ".wav")) return NoTemporaryFile(error, folder);
    if (!Decode(job.sourcePath, decoded.path, error, cancel, watch, progress)) return 0;
    wav = decoded.path;
  }
  // The decode step is done (or there was none): the encode step starts at 5.
  *progress = 5.0f;
  if (watch) watch(5.0f);
  TemporaryFile encoded;
  if (!encoded.Create(folder, stem, ".m4a")) return NoTemporaryFile(error, folder);
  FdkaacRunner encoder(progress);
  encoder.WatchProgress(watch);
  encoder.WatchDisk(folder);
  if (!encoder.Run(EncoderArguments(ProgramPath(kEncoderProgram), job.bitrate, wav, encoded.path),
                   error, cancel)) {
    return 0;
  }
  if (FileSize(encoded.path) == 0) return Fail(error, "the encoder wrote nothing");
  RemoveFile(decoded.path);
  CopyTags(job.sourcePath, encoded.path);
  if (Cancelled(cancel)) return Fail(error, kCancelledError);
  if (!RenameNoReplace(encoded.path, job.targetPath)) {
    return Fail(error, job.targetPath + " exists or cannot be written");
  }
  encoded.path.clear();  // it is the target now
  return 1;
}

}  // namespace lumo
