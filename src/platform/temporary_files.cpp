// What the temporary files of both systems share: their names, and
// making one after the leftovers of killed writers are gone.
#include <random>
#include <string>
#include <string_view>

#include "platform/new_files.h"

namespace lumo {

namespace {

constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kRandomLetters = 8;

bool IsRandomPart(std::string_view text) {
  if (text.size() != kRandomLetters) return false;
  for (char c : text) {
    if (kLetters.find(c) == std::string_view::npos) return false;
  }
  return true;
}

}  // namespace

std::string RandomNamePart(std::mt19937& random) {
  std::string part;
  for (size_t i = 0; i < kRandomLetters; ++i) part += kLetters[random() % kLetters.size()];
  return part;
}

int OpenTemporaryFile(const std::string& folder, const std::string& name, unsigned mode,
                      std::string* path) {
  RemoveLeftTemporaryFiles(folder);
  return OpenUniqueFile(folder, "." + name + ".", ".tmp", mode, path);
}

bool IsTemporaryFileName(std::string_view name) {
  const size_t n = name.size();
  // ".NAME.<r>.tmp"
  if (n >= 15 && name.front() == '.' && name.substr(n - 4) == ".tmp" && name[n - 13] == '.' &&
      IsRandomPart(name.substr(n - 12, kRandomLetters))) {
    return true;
  }
  // "NAME.tmp<r>"
  return n >= 13 && name.substr(n - 12, 4) == ".tmp" && IsRandomPart(name.substr(n - 8));
}

}  // namespace lumo
