#pragma once
// Files and folders beyond reading songs: where the program lives, where a
// user's configuration goes, and whole-file replacement that survives a
// crash in the middle of a write.
#include <string>
#include <string_view>

namespace lumo {

// The folder of the running executable, without a trailing "/"; empty when
// it cannot be determined.
std::string ExecutableDir();

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute
// path, else $HOME/.config; empty when neither is known.
std::string UserConfigDir();

// Lumo's own folder inside it (settings, Lyrics, Error.log when the
// program's folder is not writable): ".../lumo" on Linux, "%APPDATA%/Lumo"
// on Windows; empty when the user's folder is unknown.
std::string UserSettingsDir();

// True when `path` names an existing file or folder.
bool PathExists(const std::string& path);

// True when `path` is a folder in which this process may create files.
bool IsWritableDir(const std::string& path);

// Creates the folder and any missing parents; true when it exists afterwards.
bool MakeDirs(const std::string& path);

// Gives the owner write permission on an existing regular file, so that a
// file the user made read-only can be replaced; false when that failed or
// the path names no regular file.
bool MakeWritable(const std::string& path);

// Replaces the file's whole content with `bytes`: the bytes go to a new
// temporary file in the same folder, are flushed to the disk, and the
// temporary file (OpenTemporaryFile, which also removes what killed
// writers left there) is renamed over `path`. Whatever happens meanwhile (a
// crash, a kill, a full disk), `path` holds either its old content or the
// new one, never a mixture. A symbolic link is followed, so the file it
// names is replaced; a path or link naming anything but a regular file (a
// device, a FIFO) is refused with EINVAL. True on success; on failure the
// old file is untouched, the temporary file removed and errno says why.
bool ReplaceFileContents(const std::string& path, std::string_view bytes);

}  // namespace lumo
