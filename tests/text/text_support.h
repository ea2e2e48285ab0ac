#pragma once
// Helpers for the text tests: encodings through iconv (the code-page layer).
#include <string>

#include "platform/code_page.h"

namespace lumo::test {

// `utf8` in a code page; the test fails when a character does not fit.
std::string Encode(const std::string& utf8, int codePage);
// Bytes of a code page as UTF-8 ("" when they are not valid there).
std::string Decode(const std::string& bytes, int codePage);

}  // namespace lumo::test
