#include "convert/runners.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "platform/path_form.h"

namespace lumo {

namespace {

// How often a running program's run looks at its cancel flag.
constexpr int kCancelCheckMs = 20;
// How much of a program's last standard error is kept for its failure.
constexpr size_t kErrorTailBytes = 512;
// A disk with less room than this after a failed write is full.
constexpr uintmax_t kFullBelowBytes = uintmax_t{1} << 20;
// The C library's text for ENOSPC, as the programs print it.
constexpr std::string_view kNoSpaceText = "No space left on device";

bool HasLittleRoom(const std::string& folder) {
  std::error_code error;
  const std::filesystem::space_info space = std::filesystem::space(FileSystemPath(folder), error);
  return !error && space.available < kFullBelowBytes;
}

}  // namespace

bool ConversionRunner::Run(const std::vector<std::string>& argv, std::string* error,
                           const std::atomic<bool>* cancel) {
  Begin(argv);
  return End(error, cancel);
}

bool ConversionRunner::Begin(const std::vector<std::string>& argv) {
  startFailure_.clear();
  errorTail_.clear();
  parser_->Reset();
  name_ = argv.empty() ? std::string("program") : argv[0];
  started_ = Start(argv);
  return started_;
}

bool ConversionRunner::End(std::string* error, const std::atomic<bool>* cancel) {
  bool cancelled = false;
  if (started_ && cancel == nullptr) WaitForExit();
  while (started_ && cancel != nullptr && !WaitForExit(kCancelCheckMs)) {
    if (cancel->load()) {
      cancelled = true;
      break;
    }
  }
  Close();  // ends a program that still runs
  parser_->Finish();
  Report();
  int status = ExitStatus();
  if (started_ && status == 0 && !cancelled) return true;
  if (error && cancelled) {
    *error = kCancelledError;
  } else if (error) {
    *error = FailureText(name_, started_, status);
  }
  return false;
}

std::string ConversionRunner::FailureText(const std::string& name, bool started, int status) const {
  if (!started) {
    std::string text = startFailure_;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  if (status < 0) return name + " was ended by a signal";
  // Asked before the caller removes what the program wrote: that fills the disk.
  if (errorTail_.find(kNoSpaceText) != std::string::npos ||
      (!diskFolder_.empty() && HasLittleRoom(diskFolder_))) {
    return name + " failed: the disk is full" +
           (diskFolder_.empty() ? std::string() : " (" + diskFolder_ + ")");
  }
  return name + " failed with exit status " + std::to_string(status);
}

void ConversionRunner::OnStderr(std::string_view chunk) {
  parser_->Feed(chunk);
  errorTail_.append(chunk);
  if (errorTail_.size() > 2 * kErrorTailBytes)
    errorTail_.erase(0, errorTail_.size() - kErrorTailBytes);
  Report();
}

void ConversionRunner::OnStdout(std::string_view chunk) {
  if (startFailure_.empty()) startFailure_ = chunk;
}

FfmpegRunner::FfmpegRunner(std::atomic<float>* progress)
    : ConversionRunner(std::make_unique<DecodeProgress>(progress), progress) {}

void FfmpegRunner::FeedInto(ChildProcess* encoder, float span) {
  encoder_ = encoder;
  static_cast<DecodeProgress&>(*parser_).span = span;
}

void FfmpegRunner::OnStdout(std::string_view chunk) {
  if (!running_) {
    ConversionRunner::OnStdout(chunk);  // the start failure
  } else if (encoder_ != nullptr && !encoder_->WriteInput(chunk)) {
    encoder_ = nullptr;  // the encoder ended: the rest is dropped
  }
}

void FfmpegRunner::OnStarted(std::string_view) {
  running_ = true;
  progress_->store(0.0f);
  auto& decode = static_cast<DecodeProgress&>(*parser_);
  decode.durationMs = 0;
  decode.timeMs = 0;
  Report();
}

FdkaacRunner::FdkaacRunner(std::atomic<float>* progress)
    : ConversionRunner(std::make_unique<EncodeProgress>(progress), progress) {}

}  // namespace lumo
