// RunMeasured on Windows: CreateProcessW with the output going to NUL, and
// GetProcessTimes and the peak working set for the child's cost.
#include <windows.h>
#include <psapi.h>

#include <chrono>

#include "bench_support.h"
#include "platform/win32/wide_text.h"

namespace lumo::bench {

namespace {

// A FILETIME counts 100 ns units in two 32-bit halves; joined, 25,000,000 units give 2.5 seconds.
double Seconds(const FILETIME& t) {
  ULARGE_INTEGER v;
  v.LowPart = t.dwLowDateTime;
  v.HighPart = t.dwHighDateTime;
  return v.QuadPart / 1e7;
}

// The command line of argv: each argument quoted, its quotes escaped.
std::wstring CommandLine(const std::vector<std::string>& argv) {
  std::wstring line;
  for (const std::string& arg : argv) {
    if (!line.empty()) line += L' ';
    line += L'"';
    // A quote inside an argument gets a backslash so that it does not end the argument: say "hi"
    // becomes "say \"hi\"".
    for (wchar_t c : WideOf(arg)) line += c == L'"' ? std::wstring(L"\\\"") : std::wstring(1, c);
    line += L'"';
  }
  return line;
}

}  // namespace

ProcessCost RunMeasured(const std::vector<std::string>& argv) {
  ProcessCost cost;
  // The NUL handle must be inheritable, and CreateProcessW below must be told to pass handles on;
  // without both, the child could not use it as its standard streams.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  OwnedHandle null(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               &inherit, OPEN_EXISTING, 0, nullptr));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = startup.hStdOutput = startup.hStdError = null.get();
  // CreateProcessW may write into the command line it is given, so it gets a local, mutable
  // string.
  std::wstring line = CommandLine(argv);
  PROCESS_INFORMATION info{};
  const auto start = std::chrono::steady_clock::now();
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &startup, &info)) {
    return cost;
  }
  // The process handle is still needed after the child has ended: times, peak memory and exit code
  // are all read through it.
  OwnedHandle process(info.hProcess), thread(info.hThread);
  WaitForSingleObject(process.get(), INFINITE);
  cost.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  FILETIME created, ended, kernel, user;
  if (GetProcessTimes(process.get(), &created, &ended, &kernel, &user))
    cost.cpuSeconds = Seconds(kernel) + Seconds(user);
  PROCESS_MEMORY_COUNTERS memory{};
  if (GetProcessMemoryInfo(process.get(), &memory, sizeof memory))
    cost.maxRssKb = static_cast<long>(memory.PeakWorkingSetSize / 1024);
  DWORD status = 0;
  GetExitCodeProcess(process.get(), &status);
  // Exit codes from 0x80000000 up turn negative here, so 0xC0000005 becomes -1073741819.
  cost.status = static_cast<int>(status);
  return cost;
}

}  // namespace lumo::bench
