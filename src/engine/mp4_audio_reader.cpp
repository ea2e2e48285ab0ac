#include "engine/mp4_audio_reader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "mp4/box_cursor.h"
#include "mp4/box_header.h"
#include "mp4/box_walker.h"

namespace lumo {

using mp4::Box;
using mp4::BoxHeader;
using mp4::BoxWalker;
using mp4::Cursor;
using mp4::EntriesThatFit;
using mp4::NameIs;

namespace {

constexpr int kMaxDepth = 32;                   // nesting deeper than this is not walked
constexpr uint64_t kMaxLeafBytes = 256u << 20;  // a table atom larger than this is cut
constexpr uint32_t kReadPiece = 1u << 20;

// "meta" is missing here because ParseLeaf loads it whole and passes it to mp4::ParseMeta.
bool IsContainer(const char* name) {
  static const char* const kContainers[] = {"moov", "trak", "edts", "mdia", "minf", "stbl", "udta",
                                            "ilst", "trkn", "disk", "cpil", "gnre", "tmpo", "covr",
                                            "drms", "sinf", "schi", "mvex", "moof", "traf"};
  for (const char* c : kContainers) {
    if (NameIs(name, c)) return true;
  }
  return false;
}

// Follows the nested MPEG-4 descriptors by tag: 3 (elementary stream), 4 (decoder configuration),
// 5 (decoder-specific data). An unexpected tag ends the parse and keeps what was stored so far, so
// a track can have a bitrate but an empty configuration.
void ParseEsds(Cursor c, Mp4Track& track) {
  c.Skip(4);  // version, flags
  if (c.U8() == 3) {
    if (c.DescriptorLength() < 20) return;
    c.Skip(3);  // ES id, flags
  } else {
    c.Skip(2);
  }
  // The 13 bytes are the fixed fields: object type 1, stream type 1, buffer size 3 and two
  // bitrates of 4 each.
  if (c.U8() != 4 || c.DescriptorLength() < 13) return;
  c.Skip(1 + 4);  // object type, stream type and buffer size
  c.U32();        // maxBitrate
  track.averageBitrate = c.U32();
  if (c.U8() != 5) return;
  uint32_t length = c.DescriptorLength();
  Cursor config = c.Sub(length);  // a truncated atom cuts the configuration short
  track.decoderConfig.assign(config.Here(), config.Here() + config.Remaining());
}

void ParseMp4a(Cursor c, Mp4Track& track) {
  c.Skip(28);
  Box esds;
  if (BoxWalker(c).Next(&esds) && NameIs(esds.header.name, "esds")) ParseEsds(esds.body, track);
}

void ParseStsd(Cursor c, Mp4Track& track) {
  c.Skip(4);
  uint32_t count = c.U32();
  BoxWalker walker(c);
  Box entry;
  for (uint32_t i = 0; i < count && walker.Next(&entry); ++i) {
    if (NameIs(entry.header.name, "mp4a")) ParseMp4a(entry.body, track);
  }
}

void ParseStts(Cursor c, Mp4Track& track) {
  if (!track.timeToSampleSamples.empty()) return;  // only the first counts
  c.Skip(4);
  uint32_t count = EntriesThatFit(c, c.U32(), 8);
  track.timeToSampleSamples.resize(count);
  uint64_t sum = 0, duration = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t samples = c.U32(), delta = c.U32();
    track.timeToSampleSamples[i] = samples;
    sum += samples;
    const uint64_t run = uint64_t{samples} * delta;  // below 2^64
    duration = run > UINT64_MAX - duration ? UINT64_MAX : duration + run;
  }
  track.tableSamples = static_cast<uint32_t>(std::min<uint64_t>(sum, INT32_MAX));
  track.timing.sampleDuration = duration;
}

void ParseStsz(Cursor c, Mp4Track& track) {
  c.Skip(4);
  track.sampleSize = c.U32();
  uint32_t stated = c.U32();
  track.sampleSizes.clear();
  // A non-zero size holds for all samples and no list follows, so there is nothing to check the
  // stated count against.
  if (track.sampleSize != 0) {
    track.sampleSizeCount = stated;
    return;
  }
  uint32_t count = EntriesThatFit(c, stated, 4);
  track.sampleSizes.resize(count);
  for (uint32_t i = 0; i < count; ++i) track.sampleSizes[i] = c.U32();
  track.sampleSizeCount = count;
}

void ParseStsc(Cursor c, Mp4Track& track) {
  c.Skip(4);
  uint32_t count = EntriesThatFit(c, c.U32(), 12);
  track.firstChunk.resize(count);
  track.samplesPerChunk.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    track.firstChunk[i] = c.U32();
    track.samplesPerChunk[i] = c.U32();
    c.U32();  // sample description index
  }
}

void ParseStco(Cursor c, Mp4Track& track) {
  c.Skip(4);
  uint32_t count = EntriesThatFit(c, c.U32(), 4);
  track.chunkOffsets.resize(count);
  for (uint32_t i = 0; i < count; ++i) track.chunkOffsets[i] = c.U32();
}

// Fills the same vector as stco with 64-bit offsets; if a track has both atoms, the later one
// wins.
void ParseCo64(Cursor c, Mp4Track& track) {
  c.Skip(4);
  uint32_t count = EntriesThatFit(c, c.U32(), 8);
  track.chunkOffsets.resize(count);
  for (uint32_t i = 0; i < count; ++i) track.chunkOffsets[i] = c.Uint(8);
}

// The track's ID, which its movie fragments name it by.
void ParseMdhd(Cursor c, Mp4Track& track) { mp4::ParseMdhd(c, track.timing); }
void ParseElst(Cursor c, Mp4Track& track) { mp4::ParseElst(c, track.timing); }

void ParseTkhd(Cursor c, Mp4Track& track) {
  uint8_t version = c.U8();
  // Version 1 stores the two times in 8 bytes each instead of 4.
  c.Skip(3 + (version == 1 ? 16 : 8));  // flags, creation and modification times
  track.trackId = c.U32();
}

bool IsFragmentLeaf(const char* name) {
  return NameIs(name, "trex") || NameIs(name, "tfhd") || NameIs(name, "trun");
}

using LeafParser = void (*)(Cursor, Mp4Track&);

// Null means that the walk skips the box; fragment leaves and movie-level leaves are told apart in
// ParseLeaf.
LeafParser ParserFor(const char* name) {
  if (NameIs(name, "stsd")) return ParseStsd;
  if (NameIs(name, "stts")) return ParseStts;
  if (NameIs(name, "stsz")) return ParseStsz;
  if (NameIs(name, "stsc")) return ParseStsc;
  if (NameIs(name, "stco")) return ParseStco;
  if (NameIs(name, "co64")) return ParseCo64;
  if (NameIs(name, "tkhd")) return ParseTkhd;
  if (NameIs(name, "mdhd")) return ParseMdhd;
  if (NameIs(name, "elst")) return ParseElst;
  return nullptr;
}

// The samples the chunk tables place: each run of chunks up to the next
// run's first chunk, the last one up to the last chunk.
uint64_t ChunkedSamples(const Mp4Track& t) {
  uint64_t placed = 0;
  const uint64_t chunks = t.chunkOffsets.size();
  for (size_t k = 0; k < t.firstChunk.size(); ++k) {
    uint64_t first = std::max<uint64_t>(t.firstChunk[k], 1);
    uint64_t next = k + 1 < t.firstChunk.size() ? t.firstChunk[k + 1] : chunks + 1;
    next = std::min(next, chunks + 1);
    if (next > first) placed += (next - first) * t.samplesPerChunk[k];
  }
  return placed;
}

// The time-to-sample table's count taken only as far as the other tables
// and the file's bytes bear it out: the sizes listed (or stated, for one
// size), the samples the chunks place (when the file has chunk tables),
// and for one size the samples whose bytes fit before `end`.
void BoundTableSamples(Mp4Track& t, uint64_t end) {
  uint64_t count = std::min<uint64_t>(t.tableSamples, t.sampleSizeCount);
  if (!t.firstChunk.empty() && !t.chunkOffsets.empty()) count = std::min(count, ChunkedSamples(t));
  if (t.sampleSize != 0) count = std::min<uint64_t>(count, end / t.sampleSize);
  t.tableSamples = static_cast<uint32_t>(count);
}

}  // namespace

// Walks the box tree through the callbacks, building the track tables.
class Mp4AudioReader::Walker {
 public:
  explicit Walker(Mp4AudioReader& reader) : reader_(reader), cb_(reader.callbacks_) {}

  void WalkTop() {
    for (;;) {
      uint64_t start = position_;
      BoxHeader h;
      if (!ReadHeader(UINT64_MAX - start, &h)) return;  // the end, or a malformed size
      WalkBox(h, start, 0);
      end_ = std::max(end_, start + h.size);
    }
  }

  // Where the file's last top-level box ends, as its header says.
  uint64_t End() const { return end_; }

 private:
  void WalkBox(const BoxHeader& h, uint64_t start, int depth) {
    EnterBox(h, start);
    if (IsContainer(h.name)) {
      WalkChildren(h.size - h.headerLength, depth + 1);
    } else {
      ParseLeaf(h);
    }
    Seek(start + h.size);
  }

  // The children of a container whose body holds `budget` bytes.
  void WalkChildren(uint64_t budget, int depth) {
    if (depth > kMaxDepth) return;
    uint64_t used = 0;
    while (used < budget) {
      uint64_t start = position_;
      BoxHeader h;
      if (!ReadHeader(budget - used, &h)) return;
      used = h.size > UINT64_MAX - used ? UINT64_MAX : used + h.size;
      if (NameIs(h.name, "trak")) {
        if (reader_.tracks_.size() < static_cast<size_t>(kMaxTracks)) {
          reader_.tracks_.emplace_back();
          current_ = static_cast<int>(reader_.tracks_.size()) - 1;
        } else {
          current_ = -1;  // tracks beyond the table are not kept
        }
      }
      WalkBox(h, start, depth);
    }
  }

  // Fragment bookkeeping: where the current movie fragment starts, and
  // a new track fragment's state.
  void EnterBox(const BoxHeader& h, uint64_t start) {
    if (NameIs(h.name, "moof")) {
      moofStart_ = start;
      firstTraf_ = true;
    } else if (NameIs(h.name, "traf")) {
      // Clears the track, so a run that comes without a tfhd is dropped rather than added to the
      // previous fragment's track.
      traf_ = TrackFragment();
    }
  }

  void ParseLeaf(const BoxHeader& h) {
    LeafParser parser = ParserFor(h.name);
    bool fragment = IsFragmentLeaf(h.name);
    if (NameIs(h.name, "mvhd") || NameIs(h.name, "meta")) {
      ParseMovieLeaf(h);
      return;
    }
    if (!fragment && (!parser || current_ < 0))
      return;  // tables before the first track have no owner
    std::vector<uint8_t> body = ReadBody(h.size - h.headerLength);
    Cursor c(body.data(), body.size());
    if (fragment) {
      ParseFragmentLeaf(h.name, c);
    } else {
      parser(c, reader_.tracks_[current_]);
    }
  }

  // Movie-level leaves: the movie time scale and the metadata items.
  void ParseMovieLeaf(const BoxHeader& h) {
    std::vector<uint8_t> body = ReadBody(h.size - h.headerLength);
    Cursor c(body.data(), body.size());
    if (NameIs(h.name, "mvhd")) {
      mp4::ParseMvhd(c, reader_.movie_);
    } else {
      mp4::ParseMeta(c, reader_.movie_);
    }
  }

  void ParseFragmentLeaf(const char* name, Cursor c) {
    if (NameIs(name, "trex")) {
      if (extends_.size() < static_cast<size_t>(kMaxTracks)) extends_.push_back(mp4::ParseTrex(c));
    } else if (NameIs(name, "tfhd")) {
      StartTrackFragment(mp4::ParseTfhd(c));
    } else if (NameIs(name, "trun")) {
      AppendTrackRun(mp4::ParseTrun(c));
    }
  }

  // Resolves the track ID and the defaults for the runs that follow. Tracks and trex defaults must
  // already have been walked, so fragments ahead of the moov box add nothing.
  void StartTrackFragment(const mp4::TrackFragmentHeader& h) {
    traf_ = TrackFragment();
    for (size_t i = 0; i < reader_.tracks_.size(); ++i) {
      if (reader_.tracks_[i].trackId == h.trackId) traf_.track = static_cast<int>(i);
    }
    // Without an explicit base, data is counted from the movie fragment
    // for its first track fragment (or when the header says so), and from
    // the end of the previous track fragment's data otherwise.
    if (h.hasBaseOffset) {
      traf_.base = h.baseOffset;
    } else {
      // With a moof at 5000, the first track fragment counts from 5000; if its runs end at 9000,
      // the second counts from 9000 unless its header says otherwise.
      traf_.base = h.baseIsMoof || firstTraf_ ? moofStart_ : dataEnd_;
    }
    traf_.next = traf_.base;
    traf_.defaultSize = 0;
    for (const mp4::TrackExtends& e : extends_) {
      if (e.trackId == h.trackId) traf_.defaultSize = e.defaultSize;
    }
    // The header's own default size overrides the one from trex, so it has to be applied last.
    if (h.hasDefaultSize) traf_.defaultSize = h.defaultSize;
    firstTraf_ = false;
  }

  void AppendTrackRun(const mp4::TrackRun& run) {
    if (traf_.track < 0) return;  // no header, or a track this file does not have
    uint64_t start = traf_.next;
    if (run.hasDataOffset) {
      // The offset may be negative. It is widened before the sign is turned, as negating the
      // smallest 32-bit value would overflow.
      uint64_t back =
          run.dataOffset < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(run.dataOffset)) : 0;
      if (back > traf_.base) return;  // before the start of the file
      start = traf_.base + static_cast<uint64_t>(static_cast<int64_t>(run.dataOffset));
    }
    Mp4Track& track = reader_.tracks_[traf_.track];
    // Leaves room so that table and fragment samples together stay within INT32_MAX.
    uint32_t limit = INT32_MAX - track.tableSamples;
    traf_.next = track.fragments.Append(start, run.count, traf_.defaultSize,
                                        run.sizesListed ? &run.sizes : nullptr, limit);
    dataEnd_ = traf_.next;
  }

  // The leaf's bytes as far as the stream holds them.
  std::vector<uint8_t> ReadBody(uint64_t length) {
    length = std::min(length, kMaxLeafBytes);
    std::vector<uint8_t> body;
    while (body.size() < length) {
      uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(kReadPiece, length - body.size()));
      size_t old = body.size();
      body.resize(old + piece);
      uint32_t got = Read(body.data() + old, piece);
      if (got < piece) {
        body.resize(old + got);
        break;
      }
    }
    return body;
  }

  uint32_t Read(void* buffer, uint32_t length) {
    uint32_t got = cb_.read ? cb_.read(cb_.userData, buffer, length) : 0;
    // Advances by the length asked for even after a short read; callers stop there or seek to an
    // absolute position next.
    position_ += length;
    return std::min(got, length);
  }

  void Seek(uint64_t position) {
    if (cb_.seek) cb_.seek(cb_.userData, position);
    position_ = position;
  }

  // The header of the box at the position, which has `room` bytes up to
  // the end of its parent; the position then stands at its body.
  bool ReadHeader(uint64_t room, BoxHeader* h) {
    uint8_t bytes[mp4::kLargestBoxHeader];
    uint32_t have = Read(bytes, 8);
    if (have == 8 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 1) {
      have += Read(bytes + 8, 8);
    }
    return mp4::ParseBoxHeader(bytes, have, room, h);
  }

  Mp4AudioReader& reader_;
  const Mp4StreamCallbacks& cb_;
  uint64_t position_ = 0;
  uint64_t end_ = 0;
  // Index of the track that receives table leaves, -1 for none. An index stays valid when tracks_
  // grows, where a pointer would not.
  int current_ = -1;

  struct TrackFragment {
    int track = -1;            // the reader's track, -1 when unknown
    uint64_t base = 0;         // base data offset
    uint64_t next = 0;         // where a run without its own offset starts
    uint32_t defaultSize = 0;  // sample size when a run lists none
  };
  std::vector<mp4::TrackExtends> extends_;
  TrackFragment traf_;
  uint64_t moofStart_ = 0;
  uint64_t dataEnd_ = 0;  // end of the last track run's data
  bool firstTraf_ = true;
};

std::unique_ptr<Mp4AudioReader> Mp4AudioReader::Open(const Mp4StreamCallbacks& callbacks) {
  std::unique_ptr<Mp4AudioReader> reader(new (std::nothrow) Mp4AudioReader(callbacks));
  if (!reader) return nullptr;
  try {
    Walker walker(*reader);
    walker.WalkTop();
    for (Mp4Track& track : reader->tracks_) BoundTableSamples(track, walker.End());
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return reader;
}

namespace {
// With 100 table samples and 50 in fragments, sample 120 is fragment sample 20. The first test
// keeps the subtraction from wrapping.
bool IsFragmentSample(const Mp4Track& t, uint32_t n) {
  return n >= t.tableSamples && n - t.tableSamples < t.fragments.Count();
}
}  // namespace

const Mp4Track* Mp4AudioReader::Track(int track) const {
  if (track < 0 || track >= TrackCount()) return nullptr;
  return &tracks_[track];
}

// Returns 1 for an unknown track and 0 otherwise, even when the track has no configuration; the
// copy is emptied in both cases.
int Mp4AudioReader::DecoderConfig(int track, std::vector<uint8_t>* copy) const {
  copy->clear();
  const Mp4Track* t = Track(track);
  if (!t) return 1;
  *copy = t->decoderConfig;
  return 0;
}

uint32_t Mp4AudioReader::SampleCount(int track) const {
  const Mp4Track* t = Track(track);
  if (!t) return 0;
  return static_cast<uint32_t>(
      std::min<uint64_t>(uint64_t{t->tableSamples} + t->fragments.Count(), INT32_MAX));
}

uint32_t Mp4AudioReader::MaxSampleSize(int track) const {
  const Mp4Track* t = Track(track);
  if (!t || SampleCount(track) == 0) return 0;
  uint32_t largest = t->fragments.MaxSize();
  if (t->tableSamples == 0) return largest;
  if (t->sampleSize != 0) return std::max(largest, t->sampleSize);
  // The size list and the stts sum come from different atoms and may disagree, so only sizes that
  // belong to counted samples are looked at.
  size_t n = std::min<size_t>(t->tableSamples, t->sampleSizes.size());
  for (size_t i = 0; i < n; ++i) largest = std::max(largest, t->sampleSizes[i]);
  return largest;
}

uint32_t Mp4AudioReader::AverageBitrate(int track) const {
  const Mp4Track* t = Track(track);
  return t ? t->averageBitrate : 0;
}

uint32_t Mp4AudioReader::SampleSize(int track, uint32_t n) const {
  const Mp4Track* t = Track(track);
  if (!t) return 0;
  // Fragment samples are tested first, because a uniform table size would otherwise answer for
  // them too.
  if (IsFragmentSample(*t, n)) return t->fragments.Size(n - t->tableSamples);
  if (t->sampleSize != 0) return t->sampleSize;
  return n < t->sampleSizes.size() ? t->sampleSizes[n] : 0;
}

uint64_t Mp4AudioReader::SampleOffset(int track, uint32_t n) const {
  const Mp4Track* t = Track(track);
  if (!t) return 0;
  if (IsFragmentSample(*t, n)) return t->fragments.Offset(n - t->tableSamples);
  // The run of chunks that holds n, from the sample-to-chunk entries.
  uint64_t c1 = 1, s = 0, t0 = 0;
  // An entry's run ends where the next entry's first chunk begins, so each round closes the
  // previous run; the last one is open-ended. With entries (chunk 1, 10 samples) and (chunk 3, 5
  // samples), sample 27 passes the 20 samples of chunks 1 and 2, leaving t0 = 20, c1 = 3, s = 5.
  for (size_t k = 0; k < t->firstChunk.size(); ++k) {
    uint64_t c2 = std::max<uint64_t>(t->firstChunk[k], c1);  // out-of-order runs are empty
    uint64_t runSamples = (c2 - c1) * s;
    if (n < t0 + runSamples) break;
    t0 += runSamples;
    c1 = c2;
    s = t->samplesPerChunk[k];
  }
  // Continuing the example: chunk = 3 + 7 / 5 = 4 and first = 25, so the sizes of samples 25 and
  // 26 are added to the offset of chunk 4. Without a usable entry s is 0, and chunk 1 is taken
  // instead of dividing by zero.
  uint64_t chunk = s == 0 ? 1 : c1 + (n - t0) / s;
  uint64_t first = s == 0 ? t0 : t0 + (chunk - c1) * s;

  uint64_t offset = 8;
  if (!t->chunkOffsets.empty()) {
    // Chunk numbers start at 1, and c1 never falls below 1, so the index can't wrap. A chunk past
    // the table uses the last offset.
    offset = chunk > t->chunkOffsets.size() ? t->chunkOffsets.back() : t->chunkOffsets[chunk - 1];
  }
  if (t->sampleSize != 0) {
    if (n > first) offset += (n - first) * t->sampleSize;
  } else if (n < t->sampleSizes.size() && first < n) {
    for (uint64_t i = first; i < n; ++i) offset += t->sampleSizes[i];
  }
  return offset;
}

// Seeks to an absolute position on each call, so samples can be read in any order. Returns 0
// without touching the buffer when the sample has no size or doesn't fit.
uint32_t Mp4AudioReader::ReadSample(int track, uint32_t n, uint8_t* buffer, uint32_t capacity) {
  uint32_t size = SampleSize(track, n);
  if (size == 0 || size > capacity) return 0;
  if (callbacks_.seek) callbacks_.seek(callbacks_.userData, SampleOffset(track, n));
  uint32_t got = callbacks_.read ? callbacks_.read(callbacks_.userData, buffer, size) : 0;
  // A short read still returns the full size, with the rest zeroed, so the caller can't tell a
  // truncated stream from the return value.
  if (got < size) std::memset(buffer + got, 0, size - got);
  return size;
}

}  // namespace lumo
