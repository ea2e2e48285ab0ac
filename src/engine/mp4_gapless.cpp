#include "engine/mp4_gapless.h"

#include <algorithm>
#include <cstring>

#include "mp4/box_walker.h"

namespace lumo {

namespace mp4 {

void ParseMdhd(Cursor c, TrackTiming& timing) {
  uint8_t version = c.U8();
  c.Skip(3 + (version == 1 ? 16 : 8));  // flags, creation and modification times
  timing.mediaTimescale = c.U32();
  const int width = version == 1 ? 8 : 4;
  const uint64_t unknown = version == 1 ? UINT64_MAX : UINT32_MAX;  // all ones
  const uint64_t duration = c.Remaining() >= static_cast<size_t>(width) ? c.Uint(width) : 0;
  timing.mediaDuration = duration == unknown ? 0 : duration;
}

void ParseMvhd(Cursor c, Mp4MovieInfo& movie) {
  uint8_t version = c.U8();
  c.Skip(3 + (version == 1 ? 16 : 8));
  movie.movieTimescale = c.U32();
}

void ParseElst(Cursor c, TrackTiming& timing) {
  if (timing.hasEditList) return;  // only the first counts
  uint8_t version = c.U8();
  c.Skip(3);
  const size_t entryBytes = version == 1 ? 20 : 12;
  uint32_t count = EntriesThatFit(c, c.U32(), entryBytes);
  timing.hasEditList = true;
  timing.edits.resize(count);
  for (EditListEntry& e : timing.edits) {
    if (version == 1) {
      e.segmentDuration = c.Uint(8);
      e.mediaTime = static_cast<int64_t>(c.Uint(8));
    } else {
      e.segmentDuration = c.U32();
      e.mediaTime = static_cast<int32_t>(c.U32());
    }
    c.Skip(4);  // media rate
  }
}

namespace {

// The text of a child box `name` of a free-form item ("mean", "name" and
// "data" carry 4 bytes of version and flags; "data" 4 more of locale).
std::string ItemText(Cursor item, const char* name) {
  BoxWalker walker(item);
  Box box;
  while (walker.Next(&box)) {
    if (NameIs(box.header.name, name)) {
      box.body.Skip(NameIs(name, "data") ? 8 : 4);
      return std::string(reinterpret_cast<const char*>(box.body.Here()), box.body.Remaining());
    }
  }
  return {};
}

void ParseIlst(Cursor c, Mp4MovieInfo& movie) {
  BoxWalker walker(c);
  Box box;
  while (walker.Next(&box)) {
    if (!NameIs(box.header.name, "----")) continue;
    std::string name = ItemText(box.body, "name");
    if (!name.empty() && movie.freeform.size() < 256) {
      movie.freeform.emplace(name, ItemText(box.body, "data"));
    }
  }
}

}  // namespace

void ParseMeta(Cursor c, Mp4MovieInfo& movie) {
  c.Skip(4);  // version, flags
  BoxWalker walker(c);
  Box box;
  while (walker.Next(&box)) {
    if (NameIs(box.header.name, "ilst")) ParseIlst(box.body, movie);
  }
}

}  // namespace mp4

namespace {

bool HexField(std::string_view& text, size_t digits, uint64_t* value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  size_t n = 0;
  uint64_t v = 0;
  while (n < text.size() && text[n] != ' ' && text[n] != '\0') {
    char ch = text[n];
    int d = ch >= '0' && ch <= '9'   ? ch - '0'
            : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
            : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                     : -1;
    if (d < 0 || n >= digits) return false;
    v = v * 16 + static_cast<uint64_t>(d);
    ++n;
  }
  if (n == 0) return false;
  text.remove_prefix(n);
  *value = v;
  return true;
}

uint64_t Scale(uint64_t value, uint64_t to, uint64_t from) {
  if (from == 0) return value;
  // No overflow for any 32-bit rate and a value below 2^63 / 2^32.
  value = std::min<uint64_t>(value, uint64_t{1} << 31 << 16);
  return (value * to + from / 2) / from;
}

// True when the edit of `duration` movie ticks from `mediaStart` ends
// within one movie tick of `mediaEnd` (media ticks).
bool EndsNear(const TrimInputs& in, int64_t mediaStart, uint64_t duration, uint64_t mediaEnd) {
  if (mediaEnd <= static_cast<uint64_t>(mediaStart)) return false;
  // Compared in units of 1 / (media scale x movie scale) s.
  using Wide = unsigned __int128;
  const Wide edit = Wide{duration} * in.mediaTimescale +
                    Wide{static_cast<uint64_t>(mediaStart)} * in.movieTimescale;
  const Wide media = Wide{mediaEnd} * in.movieTimescale;
  return (edit > media ? edit - media : media - edit) <= Wide{in.mediaTimescale};
}

// A movie time scale coarser than the media's cannot state where the media
// ends: an edit that ends within one of its ticks of the media's own end
// (mdhd's duration, else the sum of stts) ends there.
void EndWithTheMedia(const TrimInputs& in, int64_t mediaStart, uint64_t duration, SongTrim* trim) {
  if (in.movieTimescale == 0) return;
  struct End {
    uint64_t media;
    SongTrim::Source source;
  };
  for (const End& end : {End{in.mediaDuration, SongTrim::Source::kEditListMediaEnd},
                         End{in.sampleDuration, SongTrim::Source::kEditListSampleEnd}}) {
    if (!EndsNear(in, mediaStart, duration, end.media)) continue;
    trim->source = end.source;
    trim->frames =
        Scale(end.media - static_cast<uint64_t>(mediaStart), in.outputRate, in.mediaTimescale);
    return;
  }
}

// The first non-empty edit and the contiguous ones after it; false when the
// list holds none (only empty edits, or nothing).
bool TrimFromEditList(const TrimInputs& in, SongTrim* trim) {
  if (!in.hasEditList || in.mediaTimescale == 0) return false;
  size_t first = 0;
  while (first < in.edits.size() && in.edits[first].mediaTime < 0) ++first;
  if (first == in.edits.size()) return false;
  const int64_t mediaStart = in.edits[first].mediaTime;
  uint64_t duration = in.edits[first].segmentDuration;
  // Further edits count only where they go on where the last one stopped.
  int64_t mediaNext =
      mediaStart + static_cast<int64_t>(Scale(duration, in.mediaTimescale, in.movieTimescale));
  for (size_t i = first + 1; i < in.edits.size() && duration > 0; ++i) {
    const EditListEntry& e = in.edits[i];
    if (e.mediaTime != mediaNext) break;
    duration += e.segmentDuration;
    mediaNext +=
        static_cast<int64_t>(Scale(e.segmentDuration, in.mediaTimescale, in.movieTimescale));
  }
  trim->source = SongTrim::Source::kEditList;
  trim->delay = Scale(static_cast<uint64_t>(mediaStart), in.outputRate, in.mediaTimescale);
  // A duration of 0 (as fragmented files write) means the rest of the track.
  trim->frames = duration == 0 || in.movieTimescale == 0
                     ? UINT64_MAX
                     : Scale(duration, in.outputRate, in.movieTimescale);
  if (in.edits.size() == 1 && duration > 0) EndWithTheMedia(in, mediaStart, duration, trim);
  return true;
}

}  // namespace

bool ParseItunSmpb(std::string_view text, ItunSmpb* out) {
  ItunSmpb s;
  uint64_t zero = 0;
  if (!HexField(text, 8, &zero) || !HexField(text, 8, &s.delay) || !HexField(text, 8, &s.padding) ||
      !HexField(text, 16, &s.length)) {
    return false;
  }
  *out = s;
  return true;
}

bool ResolveSongTrim(const TrimInputs& in, SongTrim* trim, std::string* why) {
  SongTrim t;
  ItunSmpb smpb;
  if (TrimFromEditList(in, &t)) {
    if (t.delay >= in.decodedFrames) {
      *why = "the edit list starts past the end of the audio";
      return false;
    }
  } else if (!in.smpb.empty() && ParseItunSmpb(in.smpb, &smpb)) {
    // HE-AAC files count the comment at the core rate, half the output's.
    const uint64_t declared = smpb.delay + smpb.padding + smpb.length;
    const uint64_t m = in.sbr && declared <= in.decodedFrames / 2 ? 2 : 1;
    const uint64_t delay = smpb.delay * m;
    const uint64_t padding = smpb.padding * m;
    if (delay + padding >= in.decodedFrames) {
      *why = "the encoder delay and padding are longer than the song";
      return false;
    }
    t.source = SongTrim::Source::kItunSmpb;
    t.delay = delay;
    t.frames = smpb.length != 0 ? smpb.length * m : in.decodedFrames - delay - padding;
  } else {
    t.delay = std::min<uint64_t>(in.unitFrames, in.decodedFrames);
    t.frames = in.decodedFrames - t.delay;
  }
  // A segment longer than the track ends with the track.
  t.frames = std::min(t.frames, in.decodedFrames - t.delay);
  if (t.frames == 0 && t.source != SongTrim::Source::kNone) {
    *why = "the declared length leaves no audio";
    return false;
  }
  *trim = t;
  return true;
}

}  // namespace lumo
