#include "convert/runners.h"

namespace lumo {

namespace {
// How often a running program's run looks at its cancel flag.
constexpr int kCancelCheckMs = 20;
}  // namespace

bool ConversionRunner::Run(const std::vector<std::string>& argv, std::string* error,
                           const std::atomic<bool>* cancel) {
  Begin(argv);
  return End(error, cancel);
}

bool ConversionRunner::Begin(const std::vector<std::string>& argv) {
  startFailure_.clear();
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
    if (!started_) {
      *error = startFailure_;
      while (!error->empty() && error->back() == '\n') error->pop_back();
    } else if (status < 0) {
      *error = name_ + " was ended by a signal";
    } else {
      *error = name_ + " failed with exit status " + std::to_string(status);
    }
  }
  return false;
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
