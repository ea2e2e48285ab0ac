#pragma once
// Paths as the program keeps them inside: "/" separates the folders on
// every system. On Windows a path from outside (the command line, a
// setting the user typed, a dropped file) may say "\" and start with a
// drive ("C:\Music") or a server ("\\server\share"): InnerPath turns it
// into the inner form once, where it comes in. On Linux "\" is a byte a
// file name may hold, and every path is already in the inner form.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>

namespace lumo {

// `path` in the inner form (on Linux `path` itself).
std::string InnerPath(std::string_view path);

// The length of the path's root, 0 for a relative path: "/" is 1 on every
// system; on Windows "C:/" is 3 and "//server/share/" its own length
// ("C:x" is relative to the drive's current folder: 0).
size_t PathRootLength(std::string_view path);
inline bool IsAbsolutePath(std::string_view path) { return PathRootLength(path) > 0; }

// The folder part of `path`: "" when it has none, the root itself for a
// file in it ("/", "C:/"). Splits at the last "/" (never inside a
// double-byte character of the ANSI code page).
std::string PathFolder(std::string_view path);

// The standard library's path for `path`: its bytes on Linux; on Windows
// its UTF-8 read as UTF-8 (the library's narrow strings there follow no
// code page, so a name outside ASCII would be lost).
inline std::filesystem::path FileSystemPath(const std::string& path) {
  if constexpr (std::is_same_v<std::filesystem::path::value_type, char>) {
    return std::filesystem::path(path);
  } else {
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
  }
}

}  // namespace lumo
