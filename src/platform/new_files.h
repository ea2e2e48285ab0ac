#pragma once
// Creating files without ever replacing one that exists: a name of its own
// for a temporary file, and a rename that refuses to overwrite.
#include <cstdio>
#include <string>

namespace lumo {

// Creates a new empty file "FOLDER/PREFIX<random>SUFFIX" whose name no
// file had, and sets *path to it; false when the folder does not take new
// files.
bool CreateUniqueFile(const std::string& folder, const std::string& prefix,
                      const std::string& suffix, std::string* path);

// The same, leaving the new file open for writing with the permission bits
// `mode` (less the umask): its descriptor, or -1 when none was created.
int OpenUniqueFile(const std::string& folder, const std::string& prefix, const std::string& suffix,
                   unsigned mode, std::string* path);

// Creates the file `path` for writing when no file of that name exists:
// the open file, or nullptr with *error set to the errno value (EEXIST
// when the name is taken). The file is not inherited by child programs.
std::FILE* CreateNewFile(const std::string& path, int* error);

// Renames `from` to `to` when `to` does not exist; false (and nothing
// renamed) when it does or the rename fails.
bool RenameNoReplace(const std::string& from, const std::string& to);

}  // namespace lumo
