/*
 * Decides by extension which files count as songs and replaces folders by the songs found under
 * them. Each folder is listed completely, sorted, and then visited in that order, with subfolders
 * expanded in place. File system errors are taken as codes, so an unreadable folder adds nothing
 * or less instead of throwing.
 */
#include "shell/wiring/song_files.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <type_traits>

#include "platform/path_form.h"

namespace lumo {

namespace fs = std::filesystem;

namespace {

// Changes A to Z only, whatever the locale; the bytes of other UTF-8 characters pass unchanged.
std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// A path as the system's bytes: its own on Linux, UTF-8 where the system
// keeps names in UTF-16 (Windows).
template <typename Path>
std::string BytesOf(const Path& path) {
  if constexpr (std::is_same_v<typename Path::value_type, char>) {
    return path.native();
  } else {
    const auto utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
  }
}

// Appends the songs under `folder` to `out`; `walked` holds the real
// paths of the folders on the way and already walked.
void WalkFolder(const fs::path& folder, std::set<fs::path>* walked,
                std::vector<std::string>* out) {
  std::error_code error;
  const fs::path real = fs::canonical(folder, error);
  // The canonical path is the same through every link, so a link back to a parent fails the insert
  // here and the recursion ends.
  if (error || !walked->insert(real).second) return;
  std::vector<fs::path> names;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    names.push_back(it->path());
  // Directory iteration has no fixed order; sorting makes the result repeatable.
  std::sort(names.begin(), names.end());
  for (const fs::path& path : names) {
    if (fs::is_directory(path, error)) {
      WalkFolder(path, walked, out);
    } else if (IsSongFileName(BytesOf(path.filename())) && fs::is_regular_file(path, error)) {
      out->push_back(BytesOf(path));
    }
  }
}

}  // namespace

const std::vector<std::string>& EncodedExtensions() {
  static const std::vector<std::string> extensions = {
      "wav", "ape",  "apl", "cue", "3gp", "ac3", "aac", "mp3",  "mp4",  "mpg", "dat",
      "avi", "ogg",  "flv", "voc", "snd", "mpc", "mov", "aiff", "flac", "vob", "au",
      "amr", "rmvb", "ram", "rm",  "ra",  "asf", "wma", "wmv",  "cda"};
  return extensions;
}

bool IsSongFileName(std::string_view name) {
  const size_t dot = name.rfind('.');
  // The last dot counts: "a.b.FLAC" gives "flac". A name such as ".mp3", whose only dot comes
  // first, has no extension.
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string extension = LowerAscii(name.substr(dot + 1));
  // Kept apart from the list because M4A needs no conversion.
  if (extension == "m4a") return true;
  const auto& encoded = EncodedExtensions();
  return std::find(encoded.begin(), encoded.end(), extension) != encoded.end();
}

std::vector<std::string> ExpandFolders(const std::vector<std::string>& paths) {
  std::vector<std::string> out;
  for (const std::string& given : paths) {
    const fs::path path = FileSystemPath(given);
    std::error_code error;
    // Also false when the path is missing or can't be examined, so such a path is passed on as
    // given.
    if (!fs::is_directory(path, error)) {
      out.push_back(given);
      continue;
    }
    // A new set for each given path: a folder given twice is listed twice.
    std::set<fs::path> walked;
    WalkFolder(path, &walked, &out);
  }
  return out;
}

}  // namespace lumo
