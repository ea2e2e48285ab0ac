#pragma once
// What the list and the row tooltip show of a song besides its file name:
// its stream format and its title and artist tags, read from the file.
// ReadSongInfo may run on any thread (it touches only the file);
// ApplySongInfo and everything that changes an entry run on the
// user-interface thread.
#include <cstdint>
#include <string>

#include "settings/settings.h"

namespace lumo {

struct PlaylistEntry;

struct SongInfo {
  bool playable = false;  // false: not a song this player can play (yet)
  uint32_t sampleCount = 0;
  uint8_t sbr = 0;
  uint8_t ps = 0;
  uint32_t sampleRate = 0;
  uint8_t channels = 0;
  uint32_t averageBitrate = 0;
  uint64_t frames = 0;
  std::string title;   // the title tag, cut as PlaylistEntry::tagTitle
  std::string artist;  // the artist tag, cut as PlaylistEntry::tagArtist
};

SongInfo ReadSongInfo(const std::string& path);
// Copies a playable song's information into the entry (its format then
// counts as read); an unplayable one leaves the entry as it is.
void ApplySongInfo(PlaylistEntry& entry, const SongInfo& info);

// The text of a row: `entry.title` (the file name) unless the mode asks for
// the tags and the entry's information is read and holds a title.
std::string ListRowTitle(const PlaylistEntry& entry, ListTitleMode mode);

}  // namespace lumo
