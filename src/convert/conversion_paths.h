#pragma once
// The naming rules of a conversion: which files need one, and where the
// converted file goes. Pure functions of their arguments (the free-name
// search asks its caller which names are taken).
//
// The extension is the text after the last "." of the file name (the part
// after the last "/"), found double-byte-aware in the ANSI code page; a
// name without a "." past its first byte has none.
#include <functional>
#include <string>

namespace lumo {

// True when the path's extension is "m4a" in any letter case: such a file
// is played as it is and never converted.
bool IsM4aPath(const std::string& path);

// The path's folder ("" when it has none) and its file name without the
// extension.
std::string FolderOf(const std::string& path);
std::string StemOf(const std::string& path);

// The M4A path that converting `source` produces: its extension replaced
// by "m4a" (or ".m4a" added when it has none), in `outputFolder` when that
// is not empty, else beside the source.
std::string M4aPathFor(const std::string& source, const std::string& outputFolder);

// `path` with " (n)" put before its extension: "a/song.m4a", 2 ->
// "a/song (2).m4a".
std::string NumberedPath(const std::string& path, int n);

// The first of `path`, NumberedPath(path, 2), NumberedPath(path, 3), ...
// for which `taken` is false.
std::string FirstFreePath(const std::string& path,
                          const std::function<bool(const std::string&)>& taken);

}  // namespace lumo
