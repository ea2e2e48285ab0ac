/*
 * Works out file names for conversions to .m4a: where the output goes, and which numbered name to
 * take when that one is in use. It all rests on finding where the file name starts and where its
 * extension begins. The functions work on path text alone; whether a name is taken is asked of the
 * caller's function.
 */
#include "convert/conversion_paths.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/code_page.h"
#include "platform/path_form.h"

namespace lumo {

namespace {

// Index of the first byte of the file name.
size_t NameStart(const std::string& path) {
  size_t slash = FindLastSeparator(path, '/');
  return slash == std::string::npos ? 0 : slash + 1;
}

// Index of the "." that starts the extension, npos when there is none.
size_t ExtensionDot(const std::string& path) {
  size_t start = NameStart(path);
  size_t dot = FindLastSeparator(std::string_view(path).substr(start), '.');
  // A leading dot belongs to the name, so ".m4a" has no extension. Dots in folder names were never
  // searched.
  if (dot == std::string::npos || dot == 0) return std::string::npos;
  return start + dot;
}

bool ExtensionIs(const std::string& path, std::string_view lower) {
  size_t dot = ExtensionDot(path);
  if (dot == std::string::npos || path.size() - dot - 1 != lower.size()) return false;
  for (size_t i = 0; i < lower.size(); ++i) {
    // The cast matters because tolower is undefined for negative values, which bytes above 0x7F
    // can be.
    if (std::tolower(static_cast<unsigned char>(path[dot + 1 + i])) != lower[i]) return false;
  }
  return true;
}

// The path without its extension (and its ".").
std::string WithoutExtension(const std::string& path) {
  size_t dot = ExtensionDot(path);
  return dot == std::string::npos ? path : path.substr(0, dot);
}

}  // namespace

bool IsM4aPath(const std::string& path) { return ExtensionIs(path, "m4a"); }

std::string FolderOf(const std::string& path) {
  size_t start = NameStart(path);
  if (start <= PathRootLength(path)) return path.substr(0, start);  // "", "/" or "C:/"
  return path.substr(0, start - 1);
}

std::string StemOf(const std::string& path) {
  // The extension's dot lies behind the name's start, so that index still holds in the shortened
  // path.
  return WithoutExtension(path).substr(NameStart(path));
}

std::string M4aPathFor(const std::string& source, const std::string& outputFolder) {
  if (outputFolder.empty()) return WithoutExtension(source) + ".m4a";
  std::string folder = outputFolder;
  // Trims "/out//" to "/out" but stops at the root, and at least one character stays for back() to
  // read.
  while (folder.size() > std::max<size_t>(PathRootLength(folder), 1) && folder.back() == '/') {
    folder.pop_back();
  }
  if (folder.back() != '/') folder += '/';
  return folder + StemOf(source) + ".m4a";
}

std::string NumberedPath(const std::string& path, int n) {
  size_t dot = ExtensionDot(path);
  std::string number = " (" + std::to_string(n) + ")";
  if (dot == std::string::npos) return path + number;
  return path.substr(0, dot) + number + path.substr(dot);
}

std::string FirstFreePath(const std::string& path,
                          const std::function<bool(const std::string&)>& taken) {
  std::string candidate = path;
  // Numbers are put on the original path, giving "song (2).m4a", then "song (3).m4a", and the loop
  // ends only when taken returns false.
  for (int n = 2; taken(candidate); ++n) candidate = NumberedPath(path, n);
  return candidate;
}

}  // namespace lumo
