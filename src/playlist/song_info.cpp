/*
 * Reads a song's stream format and tags into a SongInfo, copies that into a playlist entry, and
 * picks the row text from the entry. A failed probe travels through as playable false, so the
 * entry keeps its old values.
 */
#include "playlist/song_info.h"

#include "engine/song_file.h"
#include "platform/code_page.h"
#include "playlist/playlist.h"
#include "tags/tag_record.h"

namespace lumo {

SongInfo ReadSongInfo(const std::string& path) {
  SongInfo info;
  StreamFormat format;
  if (ProbeSong(path, &format) != 0) return info;
  info.playable = true;
  info.sampleCount = format.sampleCount;
  info.sbr = format.sbr;
  info.ps = format.ps;
  info.sampleRate = format.sampleRate;
  info.channels = format.channels;
  info.averageBitrate = format.averageBitrate;
  info.frames = format.frames;
  // The outcome of the tag read is not checked: the probe alone decides playable.
  TagRecord tags;
  ReadTags(path, &tags);
  const int cp = AnsiCodePage();
  info.title = CutToLimit(tags.title, kTagTitleMaxBytes, cp);
  info.artist = CutToLimit(tags.artist, kTagArtistMaxBytes, cp);
  return info;
}

void ApplySongInfo(PlaylistEntry& entry, const SongInfo& info) {
  if (!info.playable) return;
  entry.sampleCount = info.sampleCount;
  entry.sbr = info.sbr;
  entry.ps = info.ps;
  entry.sampleRate = info.sampleRate;
  entry.channels = info.channels;
  entry.averageBitrate = info.averageBitrate;
  entry.frames = info.frames;
  entry.tagTitle = info.title;
  entry.tagArtist = info.artist;
}

std::string ListRowTitle(const PlaylistEntry& entry, ListTitleMode mode) {
  if (mode != ListTitleMode::kTags || entry.sampleCount == 0 || entry.tagTitle.empty())
    return entry.title;
  // Artist "A" with title "B" gives "A - B"; without an artist no separator is left in front.
  if (entry.tagArtist.empty()) return entry.tagTitle;
  return entry.tagArtist + " - " + entry.tagTitle;
}

}  // namespace lumo
