#pragma once
// The playlist in the settings file: section "List" holds one key per
// entry ("File0000", "File0001", ...) with the value "path|lyricFile", or
// the path alone when there is no lyric file; "Main" holds "TotalSongNo"
// and "CurrentSongNo".
//
// User-interface thread only.
#include <climits>
#include <functional>
#include <string>

#include "settings/ini_file.h"
#include "settings/settings.h"

namespace lumo {

class Playlist;

// Adds every stored entry of `store` numbered above `after` and below
// "TotalSongNo" whose file or folder exists to `playlist`, in number
// order, and those whose folder is missing too (a drive or share that is
// not there now), marked absent (PlaylistEntry::absent); limits its
// currentSongNo to the count. Only the keys present are visited: a huge
// count costs nothing. The section is then emptied in `store`
// (StorePlaylist writes it afresh from the list). With a `limit`, only the
// first `limit` stored entries are looked at (each song looked up by
// itself), the store and the current song number stay as they are, and a
// later call goes on after them. Returns the number of the last stored
// entry looked at (`after` when none).
int LoadPlaylist(Playlist& playlist, IniFile& store, int limit = INT_MAX, int after = -1);
// Writes `playlist` and its currentSongNo into `store` (marking it
// modified). The file is line-based: an entry whose path holds a line
// break is left out (the others numbered without a gap, "CurrentSongNo"
// still naming the same song), and a lyric file name with one is dropped.
void StorePlaylist(const Playlist& playlist, IniFile& store);
// Exit: stores the volume and `playlist`, makes an existing settings file
// writable, and saves the settings' theIni to their iniPath. Callers skip
// it in a run started with a file argument. False when the file could not
// be written (it keeps its old content), with the errno value in *error.
bool SaveSettings(Settings& settings, const Playlist& playlist, int* error = nullptr);

// A stored entry value split into path and lyric file name: at the last
// "|" (double-byte aware) after the first byte whose left part names an
// existing file; else the whole text when it names one; else at the last
// such "|". True when the chosen path names an existing file. Exposed for
// tests.
bool SplitStoredEntry(const std::string& text, std::string* path, std::string* lyricFile);
// The same, asking `exists` whether a path names an existing file (at
// most once for each candidate).
bool SplitStoredEntry(const std::string& text, std::string* path, std::string* lyricFile,
                      const std::function<bool(const std::string&)>& exists);
// The value stored for an entry.
std::string StoredEntryValue(const std::string& path, const std::string& lyricFile);

}  // namespace lumo
