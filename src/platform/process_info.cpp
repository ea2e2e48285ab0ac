/*
 * Finds programs by testing candidate paths in order, and asks the kernel for the processor time
 * used.
 */
#include "platform/process_info.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "platform/file_system.h"

namespace lumo {

namespace {

bool IsExecutableFile(const std::string& path) {
  std::error_code error;
  // The file test rules out folders, whose execute bit means something else; with an error code, a
  // failed look-up gives false instead of throwing.
  return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string FindProgram(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return std::string();
  std::string folder = ExecutableDir();
  if (!folder.empty() && IsExecutableFile(folder + "/" + name)) return folder + "/" + name;
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (!rest.empty()) {
    size_t colon = rest.find(':');
    std::string_view dir = rest.substr(0, colon);
    // After the last entry the rest is empty and the loop ends: "/a:/b" gives "/a", then "/b".
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (dir.empty()) continue;  // the current folder is never searched
    std::string candidate = std::string(dir) + "/" + name;
    if (IsExecutableFile(candidate)) return candidate;
  }
  return std::string();
}

double ProcessCpuSeconds() {
  rusage usage{};
  if (::getrusage(RUSAGE_SELF, &usage) != 0) return 0.0;
  // 2 s and 500000 microseconds make 2.5.
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace lumo
