#pragma once
// The web access's error log: bare text lines appended to a file, with no
// time stamp. A log that cannot be opened loses the line and nothing else.
#include <string>

namespace lumo {

// Formats like printf and appends the text to the file at `logPath`
// (created when missing). An empty path drops the line. Any thread.
void LogError(const std::string& logPath, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

}  // namespace lumo
