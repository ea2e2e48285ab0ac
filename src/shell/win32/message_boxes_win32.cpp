// Message boxes on Windows: captioned "Lumo" unless the caller names a
// caption; the texts (UTF-8 inside) shown as UTF-16.
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/message_box.h"
#include "platform/win32/wide_text.h"
#include "shell/win32/player_shell_win32.h"

namespace lumo {
namespace {

std::wstring CaptionOf(std::string_view caption) {
  return caption.empty() ? std::wstring(L"Lumo") : WideOf(caption);
}

void ShowBox(std::string_view text, std::string_view caption) {
  MessageBoxW(nullptr, WideOf(text).c_str(), CaptionOf(caption).c_str(),
              MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
}

bool AskBox(std::string_view text, std::string_view caption) {
  return MessageBoxW(nullptr, WideOf(text).c_str(), CaptionOf(caption).c_str(),
                     MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND) == IDYES;
}

}  // namespace

void InstallWin32MessageBoxes() {
  SetMessageBoxHandler(&ShowBox);
  SetYesNoHandler(&AskBox);
}

void ShowFatalError(const std::string& text) {
  std::fprintf(stderr, "Lumo: %s\n", text.c_str());
  MessageBoxW(nullptr, WideOf(text).c_str(), L"Lumo", MB_OK | MB_ICONERROR);
}

}  // namespace lumo
