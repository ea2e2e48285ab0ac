#pragma once
// The two versions the write loop alternates between, which the kill test
// recognises: a file is whole when it is one of them.
#include <string>

namespace lumo::test {

inline std::string TitleOf(int version) { return "version " + std::to_string(version % 2); }

// About 150 kB of lyric text, so that a store takes a while.
inline std::string LyricOf(int version) {
  std::string text;
  for (int i = 0; i < 5000; ++i) {
    text +=
        "[00:01.00]line " + std::to_string(i) + " of version " + std::to_string(version % 2) + "\n";
  }
  return text;
}

}  // namespace lumo::test
