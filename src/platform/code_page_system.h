#pragma once
// What the code page functions take from the system: the locale's code
// page, and the conversion itself (glibc's iconv on Linux, the Win32
// code-page functions on Windows). For code_page.cpp and its system files.
#include <cstddef>
#include <string>

#include "platform/code_page.h"

namespace lumo {

struct LocaleCodeset {
  int codePage = kCodePageUtf8;
  std::string codeset = "UTF-8";  // the codeset's name, for kCodePageOther
};

// The code page of the user's locale (the process's own is left alone).
LocaleCodeset ReadLocaleCodePage();

// The codeset name of a code page as the conversion knows it ("CP936",
// "UTF-16LE", ...); the locale's own name for any other.
std::string CodesetName(int codePage);

// Bytes of the character that starts at `p` in the code page (1 for a
// byte that starts no valid character; at most `left`).
size_t CharLength(int codePage, const unsigned char* p, size_t left);

}  // namespace lumo
