#pragma once
// Progress figures read from what the external decoder and encoder print
// on their standard error. The text arrives in chunks that may end
// anywhere, also inside a progress update; each parser keeps the unread
// tail of a chunk and reads it together with the next one.
//
// The decoder prints "Duration: 00:03:25.47" once and then updates of the
// form "time=00:01:02.50"; the decode step moves the progress from 0 to
// its span, 5 by default (time x span / duration, at most the span). The encoder prints updates
// that begin with "[" and a percentage ("[42%] ..."); the encode step moves it from 5 to 100 (n x
// 0.95 + 5).
//
// Not thread-safe: each parser is fed by one thread at a time.
#include <atomic>
#include <string>
#include <string_view>

namespace lumo {

// The number at `pos`: leading blanks skipped, an optional sign, then the
// decimal digits up to the first non-digit (0 when there are none).
// *end (optional) receives the index after the digits.
long ReadNumberAt(std::string_view text, size_t pos, size_t* end = nullptr);

class ProgressParser {
 public:
  explicit ProgressParser(std::atomic<float>* progress) : progress_(progress) {}
  virtual ~ProgressParser() = default;

  // Reads one chunk. Every update that is complete (followed by a line
  // end, or by a character that ends its last number) sets the progress.
  void Feed(std::string_view chunk);
  // The text ended: reads what is left of the last update.
  void Finish();
  void Reset();

 protected:
  // Reads one piece of text between line ends. `whole` is false for the
  // tail that the next chunk may still continue.
  virtual void Parse(std::string_view text, bool whole) = 0;
  void Set(float percent) { progress_->store(percent); }

 private:
  static constexpr size_t kMaxTail = 1024;
  std::atomic<float>* progress_;
  std::string tail_;
};

class DecodeProgress : public ProgressParser {
 public:
  using ProgressParser::ProgressParser;
  int durationMs = 0;
  int timeMs = 0;
  // The percent at the decode's end: 5 when the encoder runs afterwards,
  // more when it encodes what the decoder writes as it is written.
  float span = 5.0f;

 protected:
  void Parse(std::string_view text, bool whole) override;
};

class EncodeProgress : public ProgressParser {
 public:
  using ProgressParser::ProgressParser;

 protected:
  void Parse(std::string_view text, bool whole) override;
};

}  // namespace lumo
