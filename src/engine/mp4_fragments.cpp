/*
 * Keeps a growing, numbered list of samples as runs and answers size and offset queries from it.
 * Append numbers samples in the order of its calls and either extends the last run or starts
 * another; Size and Offset first find the run that holds a sample through RunOf. The parsers at
 * the end take their cursor by value, so the caller's position stays put, and return plain records
 * without touching the table.
 */
#include "engine/mp4_fragments.h"

#include <algorithm>

namespace lumo {

uint64_t Mp4FragmentTable::Append(uint64_t offset, uint32_t count, uint32_t constantSize,
                                  const std::vector<uint32_t>* sizes, uint32_t limit) {
  limit = std::min(limit, ~kListed);  // sample numbers keep the flag bit free
  // Testing limit against count_ first keeps the unsigned subtraction from wrapping. With limit 10
  // and 8 samples held, a count of 5 becomes 2.
  count = std::min(count, limit > count_ ? limit - count_ : 0u);
  // An empty run would share its number with the next one, so none is stored.
  if (count == 0) return offset;
  uint64_t bytes = 0;
  if (sizes) {
    for (uint32_t i = 0; i < count; ++i) {
      bytes += (*sizes)[i];
      maxSize_ = std::max(maxSize_, (*sizes)[i]);
    }
  } else {
    bytes = uint64_t{count} * constantSize;
    maxSize_ = std::max(maxSize_, constantSize);
  }
  // A run stores no length, so raising count_ is enough to extend it. Three samples of 200 bytes
  // at 1000 end at 1600; more of that size at 1600 join the run.
  bool continues = !runs_.empty() && offset == lastEnd_;
  if (continues && sizes) {
    continues = runs_.back().Listed();
  } else if (continues) {
    continues = !runs_.back().Listed() && runs_.back().value == constantSize;
  }
  if (!continues) {
    if (sizes) {
      runs_.push_back({offset, count_ | kListed, static_cast<uint32_t>(sizes_.size())});
    } else {
      runs_.push_back({offset, count_, constantSize});
    }
  }
  // Only the last run is ever extended, so a listed run's sizes stay contiguous in sizes_.
  if (sizes) sizes_.insert(sizes_.end(), sizes->begin(), sizes->begin() + count);
  count_ += count;
  lastEnd_ = offset + bytes;
  return lastEnd_;
}

// Needs n below count_. With runs numbered from 0, 5 and 9, n = 7 finds 9 as the first greater
// number and steps back to 5.
const Mp4FragmentTable::Run& Mp4FragmentTable::RunOf(uint32_t n) const {
  auto after = std::upper_bound(runs_.begin(), runs_.end(), n, [](uint32_t value, const Run& run) {
    return value < run.Number();
  });
  return *(after - 1);  // runs_[0].first is 0, so `after` is never the first
}

uint32_t Mp4FragmentTable::Size(uint32_t n) const {
  if (n >= count_) return 0;
  const Run& run = RunOf(n);
  return run.Listed() ? sizes_[run.value + (n - run.Number())] : run.value;
}

uint64_t Mp4FragmentTable::Offset(uint32_t n) const {
  if (n >= count_) return 0;
  const Run& run = RunOf(n);
  if (!run.Listed()) return run.offset + uint64_t{n - run.Number()} * run.value;
  uint64_t offset = run.offset;
  // Adds the sizes before n: sizes 10, 20, 30 at 1000 put the third sample at 1030.
  for (uint32_t i = run.value; i < run.value + (n - run.Number()); ++i) offset += sizes_[i];
  return offset;
}

namespace mp4 {

namespace {
// tfhd flags
constexpr uint32_t kBaseDataOffset = 0x1;
constexpr uint32_t kSampleDescriptionIndex = 0x2;
constexpr uint32_t kDefaultDuration = 0x8;
constexpr uint32_t kDefaultSize = 0x10;
constexpr uint32_t kDefaultBaseIsMoof = 0x20000;
// trun flags
constexpr uint32_t kDataOffset = 0x1;
constexpr uint32_t kFirstSampleFlags = 0x4;
constexpr uint32_t kSampleDuration = 0x100;
constexpr uint32_t kSampleSize = 0x200;
constexpr uint32_t kSampleFlags = 0x400;
constexpr uint32_t kSampleCompositionOffset = 0x800;
}  // namespace

TrackExtends ParseTrex(Cursor c) {
  TrackExtends t;
  c.Skip(4);  // version, flags
  t.trackId = c.U32();
  c.Skip(4 + 4);  // sample description index, duration
  t.defaultSize = c.U32();
  return t;
}

TrackFragmentHeader ParseTfhd(Cursor c) {
  TrackFragmentHeader h;
  uint32_t flags = c.U32() & 0xFFFFFF;
  h.trackId = c.U32();
  if (flags & kBaseDataOffset) {
    h.hasBaseOffset = true;
    h.baseOffset = c.Uint(8);
  }
  // Optional fields lie in this order, so each one present must be passed to reach the default
  // size.
  if (flags & kSampleDescriptionIndex) c.Skip(4);
  if (flags & kDefaultDuration) c.Skip(4);
  if (flags & kDefaultSize) {
    h.hasDefaultSize = true;
    h.defaultSize = c.U32();
  }
  h.baseIsMoof = (flags & kDefaultBaseIsMoof) != 0;
  return h;
}

TrackRun ParseTrun(Cursor c) {
  TrackRun run;
  uint32_t flags = c.U32() & 0xFFFFFF;
  uint32_t stated = c.U32();
  if (flags & kDataOffset) {
    run.hasDataOffset = true;
    run.dataOffset = static_cast<int32_t>(c.U32());
  }
  if (flags & kFirstSampleFlags) c.Skip(4);
  size_t entryBytes = 0;
  for (uint32_t field : {kSampleDuration, kSampleSize, kSampleFlags, kSampleCompositionOffset}) {
    if (flags & field) entryBytes += 4;
  }
  run.sizesListed = (flags & kSampleSize) != 0;
  // Without per-sample fields the atom's bytes can't bound the count, and dividing by zero must be
  // avoided; Append's limit still applies.
  run.count = entryBytes == 0 ? stated : EntriesThatFit(c, stated, entryBytes);
  if (!run.sizesListed) return run;
  run.sizes.resize(run.count);
  for (uint32_t i = 0; i < run.count; ++i) {
    if (flags & kSampleDuration) c.Skip(4);
    run.sizes[i] = c.U32();
    // Passes the fields after the size: with duration, size and composition offset, 12 - 4 - 4
    // leaves 4 bytes.
    c.Skip(entryBytes - 4 - ((flags & kSampleDuration) ? 4 : 0));
  }
  return run;
}

}  // namespace mp4
}  // namespace lumo
