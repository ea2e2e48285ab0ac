// The entry point of Lumo's Windows programs: Windows hands the command
// line as UTF-16; the program's main (LumoMain) gets it as UTF-8, like
// every other text inside. An argument that starts as a Windows path does
// ("C:\Music\a.m4a", "\\server\share\a.m4a") comes in with "/" (the
// inner form, path_form.h); other arguments stay as they were typed. The
// standard streams are switched to binary, so that what the programs print
// is byte for byte what they print on Linux.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/path_form.h"

int LumoMain(int argc, char** argv);

namespace {

std::string Utf8Of(const wchar_t* wide) {
  int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) return {};
  std::string utf8(static_cast<size_t>(length - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

bool StartsAsWindowsPath(const std::string& arg) {
  bool drive = arg.size() >= 3 && std::isalpha(static_cast<unsigned char>(arg[0])) &&
               arg[1] == ':' && arg[2] == '\\';
  return drive || arg.rfind("\\\\", 0) == 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) {
    std::string arg = Utf8Of(argv[i]);
    args.push_back(StartsAsWindowsPath(arg) ? lumo::InnerPath(arg) : arg);
  }
  std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  return LumoMain(argc, pointers.data());
}
