/*
 * Runs one external program to its end while its standard error feeds a progress parser, then
 * turns the outcome into true or an error text. A runner can be used again, since each Run first
 * clears the failure text and the parser's tail.
 */
#include "convert/runners.h"

namespace lumo {

namespace {
// How often a running program's run looks at its cancel flag.
constexpr int kCancelCheckMs = 20;
}  // namespace

bool ConversionRunner::Run(const std::vector<std::string>& argv, std::string* error,
                           const std::atomic<bool>* cancel) {
  startFailure_.clear();
  parser_->Reset();
  bool started = Start(argv);
  bool cancelled = false;
  if (started && cancel == nullptr) WaitForExit();
  // Waiting in short steps lets the flag be seen while the program runs; a program that exits
  // first is judged by its status, even if cancel is set afterwards.
  while (started && cancel != nullptr && !WaitForExit(kCancelCheckMs)) {
    if (cancel->load()) {
      cancelled = true;
      break;
    }
  }
  Close();  // ends a program that still runs
  // Must follow Close: the tail may be read as complete only when no more output can come.
  parser_->Finish();
  Report();
  int status = ExitStatus();
  if (started && status == 0 && !cancelled) return true;
  if (error && cancelled) {
    *error = kCancelledError;
  } else if (error) {
    std::string name = argv.empty() ? std::string("program") : argv[0];
    if (!started) {
      *error = startFailure_;
      while (!error->empty() && error->back() == '\n') error->pop_back();
    } else if (status < 0) {
      *error = name + " was ended by a signal";
    } else {
      *error = name + " failed with exit status " + std::to_string(status);
    }
  }
  return false;
}

void ConversionRunner::OnStdout(std::string_view chunk) {
  if (startFailure_.empty()) startFailure_ = chunk;
}

FfmpegRunner::FfmpegRunner(std::atomic<float>* progress)
    : ConversionRunner(std::make_unique<DecodeProgress>(progress), progress) {}

void FfmpegRunner::OnStarted(std::string_view) {
  progress_->store(0.0f);
  auto& decode = static_cast<DecodeProgress&>(*parser_);
  // The parser's Reset keeps these figures, so a second run would otherwise start with the first
  // run's duration.
  decode.durationMs = 0;
  decode.timeMs = 0;
  Report();
}

FdkaacRunner::FdkaacRunner(std::atomic<float>* progress)
    : ConversionRunner(std::make_unique<EncodeProgress>(progress), progress) {}

}  // namespace lumo
