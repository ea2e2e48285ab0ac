#pragma once
// What an M4A file says about its real length: the audio track's edit list
// (`edts`/`elst`), the encoder's `iTunSMPB` comment, and the loudness tags
// (ReplayGain, Sound Check) that sit beside it in the movie's item list.
// Pure parsing and arithmetic over bytes the MP4 reader has buffered.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "mp4/box_cursor.h"

namespace lumo {

struct EditListEntry {
  uint64_t segmentDuration = 0;  // movie time scale
  int64_t mediaTime = 0;         // media time scale; -1: an empty edit
};

// Movie-level facts: the movie time scale and the free-form items
// ("----" with mean "com.apple.iTunes") by name, as text.
struct Mp4MovieInfo {
  uint32_t movieTimescale = 0;
  std::map<std::string, std::string> freeform;
};

namespace mp4 {
// Track leaves: the media header's time scale and the edit list.
struct TrackTiming {
  uint32_t mediaTimescale = 0;
  uint64_t mediaDuration = 0;   // mdhd, media time scale; 0 when unknown
  uint64_t sampleDuration = 0;  // stts: the sum of its runs, media time scale
  bool hasEditList = false;
  std::vector<EditListEntry> edits;
};
void ParseMdhd(Cursor c, TrackTiming& timing);
void ParseElst(Cursor c, TrackTiming& timing);
// The movie header's time scale.
void ParseMvhd(Cursor c, Mp4MovieInfo& movie);
// A `meta` box (full box: version and flags, then children): collects the
// free-form items of its `ilst`.
void ParseMeta(Cursor c, Mp4MovieInfo& movie);
}  // namespace mp4

// The `iTunSMPB` comment: " 00000000 DDDDDDDD PPPPPPPP LLLLLLLLLLLLLLLL ..."
// in hexadecimal, in the media's samples.
struct ItunSmpb {
  uint64_t delay = 0;
  uint64_t padding = 0;
  uint64_t length = 0;
};
bool ParseItunSmpb(std::string_view text, ItunSmpb* out);

// Where a song's real samples lie in the decoder's output, counted in
// output frames from the first frame of access unit 0.
struct SongTrim {
  // kEditListMediaEnd, kEditListSampleEnd: the edit's end, stated in the
  // movie's coarser time scale, lay within one of its ticks of the media's
  // end (mdhd's duration, the sum of stts): the song ends with the media.
  enum class Source { kNone, kEditList, kItunSmpb, kEditListMediaEnd, kEditListSampleEnd };
  Source source = Source::kNone;
  uint64_t delay = 0;   // frames dropped at the start
  uint64_t frames = 0;  // frames played after them
};

// Inputs for ResolveSongTrim.
struct TrimInputs {
  uint64_t decodedFrames = 0;  // access units x frames per unit
  unsigned outputRate = 0;     // Hz, after SBR
  uint32_t unitFrames = 0;     // output frames per access unit (1024 or 2048)
  uint32_t mediaTimescale = 0;
  uint32_t movieTimescale = 0;
  uint64_t mediaDuration = 0;   // mdhd, 0 when unknown
  uint64_t sampleDuration = 0;  // the sum of stts, 0 when unknown
  bool hasEditList = false;
  std::vector<EditListEntry> edits;
  std::string smpb;  // the iTunSMPB text, empty when absent
  bool sbr = false;
};

// The edit list when it is usable, else the iTunSMPB comment, else the
// first access unit dropped. A single edit whose end lies within one movie
// tick of the media's end ends with the media. False, with `why` set, when the declared
// delay or padding leaves no song at all.
bool ResolveSongTrim(const TrimInputs& in, SongTrim* trim, std::string* why);

}  // namespace lumo
