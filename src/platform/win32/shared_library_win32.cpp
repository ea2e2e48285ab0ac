/*
 * Loads a DLL, looks up its functions by name and keeps the system's message for the last failure
 * as UTF-8 text.
 */
#include <windows.h>

#include "platform/shared_library.h"
#include "platform/win32/wide_text.h"

namespace lumo {

namespace {

std::string Win32Message(DWORD error) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system makes the buffer and writes its address to `text`, hence the
  // cast; LocalFree releases it after the copy. An error without a text gives its number, such as
  // "error 126".
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message =
      n > 0 ? Utf8OfWide(std::wstring_view(text, n)) : "error " + std::to_string(error);
  LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  return message;
}

}  // namespace

SharedLibrary::SharedLibrary(const char* soname, Closing closing) {
  handle_ = LoadLibraryW(WideOf(soname).c_str());
  if (handle_ == nullptr) error_ = std::string(soname) + ": " + Win32Message(GetLastError());
  // A library that stays mapped is simply never freed.
  if (handle_ != nullptr && closing == Closing::kStaysMapped) {
    HMODULE pinned = nullptr;
    // Pinning keeps the module loaded until the process ends, even though the destructor still
    // calls FreeLibrary.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, WideOf(soname).c_str(), &pinned);
  }
}

SharedLibrary::~SharedLibrary() {
  if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
}

void* SharedLibrary::Symbol(const char* name) {
  // Leaves `error_` alone, so the reason why loading failed is kept.
  if (handle_ == nullptr) return nullptr;
  FARPROC function = GetProcAddress(static_cast<HMODULE>(handle_), name);
  if (function == nullptr) error_ = std::string(name) + ": " + Win32Message(GetLastError());
  return reinterpret_cast<void*>(function);
}

}  // namespace lumo
