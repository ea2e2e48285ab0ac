/*
 * Formats each message in a buffer of the call's own, then opens, appends to and closes the file
 * under one lock.
 */
#include "platform/error_log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace lumo {

namespace {
constexpr size_t kMaxLogText = 65536;
std::mutex logMutex;  // lines of two threads never interleave
}  // namespace

void LogError(const std::string& logPath, const char* format, ...) {
  if (logPath.empty()) return;
  // Longer text is cut to 65535 characters, since vsnprintf keeps the last byte for the
  // terminator.
  std::vector<char> text(kMaxLogText);
  va_list args;
  va_start(args, format);
  std::vsnprintf(text.data(), text.size(), format, args);
  va_end(args);
  std::lock_guard<std::mutex> lock(logMutex);
  std::FILE* file = std::fopen(logPath.c_str(), "a");
  if (!file) return;
  std::fputs(text.data(), file);
  std::fclose(file);
}

}  // namespace lumo
