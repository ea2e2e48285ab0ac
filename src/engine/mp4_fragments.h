#pragma once
// The samples that a fragmented MP4 file carries in its movie fragments
// (moof/traf/tfhd/trun), kept per track after the samples of the track's
// own tables. Each track run is stored once, with its data offset and
// either one size for all its samples or their sizes in a shared list;
// runs that continue one another in the file are merged, so a long file
// costs a few bytes per sample at most.
#include <cstdint>
#include <vector>

#include "mp4/box_cursor.h"

namespace lumo {

class Mp4FragmentTable {
 public:
  // Appends `count` samples whose data starts at `offset`: every sample
  // `constantSize` bytes, or, when `sizes` is given, one size each
  // (`sizes` then holds `count` entries). The table never holds more than
  // `limit` (and never more than INT32_MAX) samples; what passes it is dropped. Returns the file
  // offset just after the appended samples' data.
  uint64_t Append(uint64_t offset, uint32_t count, uint32_t constantSize,
                  const std::vector<uint32_t>* sizes, uint32_t limit);

  uint32_t Count() const { return count_; }
  // Size and absolute file offset of fragment sample n (n below Count()).
  uint32_t Size(uint32_t n) const;
  uint64_t Offset(uint32_t n) const;
  uint32_t MaxSize() const { return maxSize_; }

 private:
  // 16 bytes a run: a file written one sample per fragment costs 20
  // bytes a sample.
  static constexpr uint32_t kListed = 0x80000000u;  // flag in `first`
  struct Run {
    uint64_t offset;  // file offset of the run's first sample
    uint32_t first;   // number of the run's first sample, kListed when sizes_ holds its sizes
    uint32_t value;   // each sample's size, or the index of the first one's entry in sizes_
    uint32_t Number() const { return first & ~kListed; }
    bool Listed() const { return (first & kListed) != 0; }
  };
  const Run& RunOf(uint32_t n) const;

  std::vector<Run> runs_;
  std::vector<uint32_t> sizes_;
  uint32_t count_ = 0;
  uint32_t maxSize_ = 0;
  uint64_t lastEnd_ = 0;  // file offset just after the last run's data
};

namespace mp4 {

// Defaults that a track's "trex" gives its fragments.
struct TrackExtends {
  uint32_t trackId = 0;
  uint32_t defaultSize = 0;
};
TrackExtends ParseTrex(Cursor c);

// A track fragment header ("tfhd").
struct TrackFragmentHeader {
  uint32_t trackId = 0;
  bool hasBaseOffset = false;
  uint64_t baseOffset = 0;
  bool baseIsMoof = false;
  bool hasDefaultSize = false;
  uint32_t defaultSize = 0;
};
TrackFragmentHeader ParseTfhd(Cursor c);

// A track run ("trun"). With per-sample sizes the count never passes the
// entries the atom's bytes hold.
struct TrackRun {
  bool hasDataOffset = false;
  int32_t dataOffset = 0;
  uint32_t count = 0;
  bool sizesListed = false;
  std::vector<uint32_t> sizes;
};
TrackRun ParseTrun(Cursor c);

}  // namespace mp4
}  // namespace lumo
