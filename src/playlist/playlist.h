#pragma once
// The playlist: the ordered songs the player knows, the current song
// number, and the rules that pick the next song for each play mode.
//
// The composition root makes one Playlist and hands it to what needs it.
// User-interface thread only: no worker thread reads or writes it.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "settings/settings.h"

namespace lumo {

struct PlaylistEntry {
  // The stream format (see ProbeSong); sampleCount 0 means not read yet.
  uint32_t sampleCount = 0;
  uint8_t sbr = 0;
  uint8_t ps = 0;
  uint32_t sampleRate = 0;
  uint8_t channels = 0;
  uint32_t averageBitrate = 0;
  uint64_t frames = 0;    // the song's real length in frames
  std::string path;       // full path of the song file
  std::string title;      // the file name without its last four bytes, at most 259 bytes
  std::string lyricFile;  // name of its lyric file in the lyrics folder; empty when none
  std::string tagTitle;   // the title tag once read, at most 40 bytes
  std::string tagArtist;  // the artist tag once read, at most 42 bytes
  // Loaded with its file and its folder missing (a drive or share that is
  // not there): kept, and passed over while its file stays missing.
  bool absent = false;
};

// True while an entry marked `absent` still has no file.
bool EntryIsAbsent(const PlaylistEntry& entry);

inline constexpr size_t kTitleMaxBytes = 259;
inline constexpr size_t kTagTitleMaxBytes = 40;
inline constexpr size_t kTagArtistMaxBytes = 42;

class Playlist {
 public:
  // Appends an entry for `path` named `name` (the file name with its
  // extension), with the lyric file name or "". Entries of the same path
  // get their format marked unread.
  void AddEntry(const std::string& path, const std::string& name, const std::string& lyric);
  // Appends an entry read from the settings file, taking its path and
  // lyric file name over; named after the text behind the path's last "/".
  // Its format is unread like that of every other stored entry, so the
  // paths are counted only when a later AddEntry needs them.
  void AddStoredEntry(std::string path, std::string lyric);
  // Makes room for `count` entries in all.
  void Reserve(int count);
  // Removes the entry at 0 <= index < Count(); otherwise nothing.
  void RemoveAt(int index);
  // Removes the entries at the given indexes (those outside 0 .. Count() - 1
  // are passed over) in one pass, whatever their number.
  void RemoveAt(const std::set<int>& indexes);
  void Clear();
  // The entry at 0 <= index < Count(), otherwise nullptr.
  PlaylistEntry* EntryAt(int index);
  const PlaylistEntry* EntryAt(int index) const;
  // The path / lyric file of song number n (1-based); every n <= 1 gives
  // the first; nullptr when the list is empty or n > Count().
  const std::string* PathOf(int n) const;
  const std::string* LyricFileOf(int n) const;
  int Count() const { return static_cast<int>(entries_.size()); }
  // Moves entry f so that it follows entry t (both valid, t != f);
  // otherwise nothing. False when nothing moved.
  bool MoveEntry(int f, int t);
  // True when `path` is a file a conversion job is writing now, as the
  // source set by SetConversionSource tells.
  bool IsConverting(const std::string& path) const;
  // That job's percent 0..100; negative when no job writes `path`.
  float ConversionPercent(const std::string& path) const;

  // 1-based number of the current song, 0 for none; may exceed the count
  // after deletions until a rule brings it back. Written and read on the
  // user-interface thread only (the frame's commands and list edits,
  // LoadPlaylist, the shell's start-up; the lyric steps and the desktop's
  // media controls read it).
  int currentSongNo = 1;

 private:
  const PlaylistEntry* EntryOfSongNo(int n) const;
  // Puts a new entry at the end, its format unread; counts nothing.
  void Append(std::string path, std::string title, std::string lyric);
  void CountPaths();
  std::vector<std::unique_ptr<PlaylistEntry>> entries_;
  // How many entries hold each path, so that adding a new path does not
  // compare it with every entry (an entry's path never changes). Valid only
  // while pathsCounted_: the stored entries are counted when first needed.
  std::unordered_map<std::string, int> pathCount_;
  bool pathsCounted_ = true;
};

// `songNo` corrected for Playlist::MoveEntry(f, t) having moved entry f
// after entry t.
int SongNoAfterMove(int songNo, int f, int t);
// Moves an entry of `playlist` and corrects its currentSongNo with it.
void MovePlaylistEntry(Playlist& playlist, int f, int t);

// The navigation rules by `playMode` (the setting), from the playlist's
// currentSongNo over its Count() entries (0 when the list is empty); shuffle
// draws from the C library's rand. Entries that are absent (EntryIsAbsent)
// are passed over while another one is there: the order's rules go on to
// the next song, shuffle draws from the others.
int NextSongNo(const Playlist& playlist, PlayMode playMode);
int PreviousSongNo(const Playlist& playlist, PlayMode playMode);
int SongNoAfterEnd(const Playlist& playlist, PlayMode playMode);
// The same rules with explicit inputs; `random` stands for rand().
int NextSongNo(PlayMode mode, int songNo, int count, int random);
int PreviousSongNo(PlayMode mode, int songNo, int count, int random);
int SongNoAfterEnd(PlayMode mode, int songNo, int count, int random);

// A file a conversion job is writing now, and the job's percent.
struct ConvertingFile {
  std::string path;
  float percent = 0.0f;
};

// Where Playlist::IsConverting learns the files the conversion jobs are
// writing now. Start-up sets it before the worker runs; without one
// nothing is converting.
void SetConversionSource(std::function<std::vector<ConvertingFile>()> source);
// What that source tells now (none without one).
std::vector<ConvertingFile> CurrentConversions();

// Appends an entry for `path` named after the text behind its last "/".
// (Files from outside go through AddIncomingFile, which converts first.)
void AddFileToPlaylist(Playlist& playlist, const std::string& path);

// Reads the entry's stream format and its title and artist tags from its
// file when its format is not known yet; 0 when known or read, -1 when the
// file is not a playable song.
int ReadEntryInfo(PlaylistEntry* entry);

}  // namespace lumo
