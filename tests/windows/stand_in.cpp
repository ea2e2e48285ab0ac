// A small Windows program the child-process tests start in place of the
// converter's tools:
//   stand_in args ARG...     prints each argument on a line of its own
//   stand_in progress        "\r"-separated progress on stderr, "done" on stdout
//   stand_in exit N          ends with exit code N
//   stand_in hang            never ends
//   stand_in spawn-hang      starts "stand_in hang" with its own output
//                            pipes, prints its process id, and ends
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

void PutUtf8(std::FILE* to, const wchar_t* text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), n, nullptr, nullptr);
  std::fwrite(utf8.data(), 1, utf8.size(), to);
}

int SpawnHang(const wchar_t* self) {
  std::wstring line = std::wstring(L"\"") + self + L"\" hang";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(self, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &info)) {
    return 3;
  }
  std::printf("%lu\n", info.dwProcessId);
  std::fflush(stdout);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  std::wstring mode = argc > 1 ? argv[1] : L"";
  if (mode == L"args") {
    for (int i = 2; i < argc; ++i) {
      PutUtf8(stdout, argv[i]);
      std::fputc('\n', stdout);
    }
    return 0;
  }
  if (mode == L"progress") {
    for (const char* step : {"\r[10%]", "\r[50%]", "\r[100%]\n"}) {
      std::fputs(step, stderr);
      std::fflush(stderr);
    }
    std::fputs("done\n", stdout);
    return 0;
  }
  if (mode == L"exit" && argc > 2) return static_cast<int>(std::wcstol(argv[2], nullptr, 10));
  if (mode == L"hang") Sleep(INFINITE);
  if (mode == L"spawn-hang") return SpawnHang(argv[0]);
  return 2;
}
