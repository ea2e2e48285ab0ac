#pragma once
// Creating files without ever replacing one that exists: a name of its own
// for a temporary file, and a rename that refuses to overwrite.
#include <cstdio>
#include <random>
#include <string>
#include <string_view>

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

// A new version of the file named `name` in `folder`, to be renamed over
// it (or to its own name) once complete: the hidden file
// "FOLDER/.NAME.<random>.tmp", open for writing as OpenUniqueFile leaves
// it. Temporary files that writers killed long ago left in the folder
// (RemoveLeftTemporaryFiles) go first.
int OpenTemporaryFile(const std::string& folder, const std::string& name, unsigned mode,
                      std::string* path);

// The random part of a new file's name: eight of a-z and 0-9 (what
// IsTemporaryFileName looks for).
std::string RandomNamePart(std::mt19937& random);

// OpenTemporaryFile as a stream for writing: the open file (its path in
// *path), or nullptr with *error set to the errno value.
std::FILE* OpenTemporaryStream(const std::string& folder, const std::string& name,
                               std::string* path, int* error);

// Writes what the stream holds through to the disk; false when that fails.
bool SyncFile(std::FILE* file);

// True for the name of a temporary file this program writes: ".NAME.<r>.tmp"
// or, from earlier versions, "NAME.tmp<r>", <r> being eight of a-z and 0-9.
bool IsTemporaryFileName(std::string_view name);

// Removes the regular files in `folder` with a temporary file's name that
// have not changed for a minute: what writers that were killed left.
void RemoveLeftTemporaryFiles(const std::string& folder);

// Creates the file `path` for writing when no file of that name exists:
// the open file, or nullptr with *error set to the errno value (EEXIST
// when the name is taken). The file is not inherited by child programs.
std::FILE* CreateNewFile(const std::string& path, int* error);

// Renames `from` to `to` when `to` does not exist; false (and nothing
// renamed) when it does or the rename fails.
bool RenameNoReplace(const std::string& from, const std::string& to);

}  // namespace lumo
