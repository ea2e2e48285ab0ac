#include "convert/progress_parser.h"

#include <algorithm>
#include <cctype>

namespace lumo {

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Reads "H:M:S.C" as the decoder prints it: the four numbers start at
// `pos`, +3, +6 and +9. False when the text stops before the last number
// is known to be complete.
bool ReadClock(std::string_view text, size_t pos, bool whole, int* ms) {
  size_t end = 0;
  long c = ReadNumberAt(text, pos + 9, &end);
  if (!whole && end >= text.size()) return false;
  long h = ReadNumberAt(text, pos);
  long m = ReadNumberAt(text, pos + 3);
  long s = ReadNumberAt(text, pos + 6);
  *ms = static_cast<int>(h * 3600000 + m * 60000 + s * 1000 + c * 10);
  return true;
}

}  // namespace

long ReadNumberAt(std::string_view text, size_t pos, size_t* end) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
  long value = 0;
  while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
    if (value < 100000000) value = value * 10 + (text[pos] - '0');
    ++pos;
  }
  if (end) *end = pos;
  return negative ? -value : value;
}

void ProgressParser::Feed(std::string_view chunk) {
  tail_.append(chunk);
  std::string_view text = tail_;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!IsLineEnd(text[i])) continue;
    if (i > start) Parse(text.substr(start, i - start), true);
    start = i + 1;
  }
  std::string rest(text.substr(start));
  if (rest.size() > kMaxTail) rest.erase(0, rest.size() - kMaxTail);
  tail_ = std::move(rest);
  if (!tail_.empty()) Parse(tail_, false);
}

void ProgressParser::Finish() {
  if (!tail_.empty()) Parse(tail_, true);
  tail_.clear();
}

void ProgressParser::Reset() { tail_.clear(); }

void DecodeProgress::Parse(std::string_view text, bool whole) {
  // A piece whose figures are not all complete yet is read again, whole,
  // when the rest arrives; reading half of it now could set a progress
  // that the whole piece would not.
  int duration = durationMs, time = timeMs;
  size_t p = text.find("Duration:");
  if (p != std::string_view::npos && !ReadClock(text, p + 10, whole, &duration)) return;
  size_t q = text.find("time=");
  if (q != std::string_view::npos && !ReadClock(text, q + 5, whole, &time)) return;
  // "Duration: N/A" (or a zero) says nothing: the length known stays.
  if (duration != 0) durationMs = duration;
  timeMs = time;
  if (durationMs != 0) Set(std::min(span, static_cast<float>(timeMs * double{span} / durationMs)));
}

void EncodeProgress::Parse(std::string_view text, bool whole) {
  size_t r = text.find('[');
  if (r == std::string_view::npos) return;
  size_t end = 0;
  long n = ReadNumberAt(text, r + 1, &end);
  if (!whole && end >= text.size()) return;
  Set(static_cast<float>(n * 0.95 + 5.0));
}

}  // namespace lumo
