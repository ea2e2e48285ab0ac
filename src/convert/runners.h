#pragma once
// The two external programs of a conversion as child processes that follow
// their own progress: FfmpegRunner decodes the source into a WAV file (or
// a WAV stream on its standard output, handed on to the encoder as it
// comes), FdkaacRunner encodes the WAV file (or its standard input) into
// an M4A file. Both write the job's progress figure (percent) as their
// standard error reports it.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "convert/progress_parser.h"
#include "platform/child_process.h"

namespace lumo {

// The error text of a run or job that was cancelled.
inline constexpr const char* kCancelledError = "cancelled";

class ConversionRunner : public ChildProcess {
 public:
  // Starts the program, waits for its end and closes it; every line it
  // printed has been read when this returns. True when it ran and exited
  // with status 0; otherwise *error (optional) says why. When `cancel`
  // (optional) becomes true meanwhile, the program is ended at once
  // (Close) and the run fails with kCancelledError.
  bool Run(const std::vector<std::string>& argv, std::string* error = nullptr,
           const std::atomic<bool>* cancel = nullptr);
  // Run in two halves, for a program that runs beside another: Begin
  // starts it (false when it could not start), End waits for it as Run
  // does and tells the same result.
  bool Begin(const std::vector<std::string>& argv);
  bool End(std::string* error = nullptr, const std::atomic<bool>* cancel = nullptr);
  // Called with the progress figure after every step that may have changed
  // it (the start, each piece of standard error, the end), on the thread
  // that made the step. Set before Run.
  void WatchProgress(std::function<void(float)> watch) { watch_ = std::move(watch); }
  // The folder the program writes into: a failure while that disk has no
  // room left (or the program's own error says so) is reported as a full
  // disk. Set before Run.
  void WatchDisk(std::string folder) { diskFolder_ = std::move(folder); }

 protected:
  ConversionRunner(std::unique_ptr<ProgressParser> parser, std::atomic<float>* progress)
      : parser_(std::move(parser)), progress_(progress) {}
  // The only text that arrives on standard output is the start-failure
  // message (the programs print nothing else there that is read).
  void OnStdout(std::string_view chunk) override;
  void OnStderr(std::string_view chunk) override;
  void Report() const {
    if (watch_) watch_(progress_->load());
  }

  // Why a run that did not succeed failed (not for a cancelled one).
  std::string FailureText(const std::string& name, bool started, int status) const;

  std::unique_ptr<ProgressParser> parser_;
  std::atomic<float>* progress_;
  std::function<void(float)> watch_;
  std::string startFailure_;
  std::string name_;      // the program, as messages name it
  bool started_ = false;  // Begin's result
  std::string diskFolder_;
  std::string errorTail_;  // the last bytes of standard error
};

class FfmpegRunner final : public ConversionRunner {
 public:
  explicit FfmpegRunner(std::atomic<float>* progress);
  ~FfmpegRunner() override { Close(); }
  int durationMs() const { return Decode().durationMs; }
  int timeMs() const { return Decode().timeMs; }
  // Before Begin: what the program writes on its standard output goes to
  // `encoder`'s standard input, and the decode step's progress runs up to
  // `span`. A write the encoder refuses (it ended) ends the handing on.
  void FeedInto(ChildProcess* encoder, float span);

 protected:
  // progress := 0, durationMs := 0, timeMs := 0.
  void OnStarted(std::string_view commandLine) override;
  void OnStdout(std::string_view chunk) override;

 private:
  const DecodeProgress& Decode() const { return static_cast<const DecodeProgress&>(*parser_); }
  ChildProcess* encoder_ = nullptr;
  bool running_ = false;  // set once started: standard output is the stream
};

class FdkaacRunner final : public ConversionRunner {
 public:
  explicit FdkaacRunner(std::atomic<float>* progress);
  ~FdkaacRunner() override { Close(); }
};

}  // namespace lumo
