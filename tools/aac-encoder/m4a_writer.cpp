/*
 * Writes an M4A file in one pass: Open puts down the file type and an "mdat" header with a
 * provisional size, WriteFrame appends raw AAC frames and remembers their sizes, and Finish adds
 * the index and patches the header. The index follows the audio because it is built from the
 * remembered sizes, so memory grows with the number of frames and not with their bytes. The box
 * functions nest like the boxes they write, each taking what it needs from the track and the
 * sizes. A file is playable only after Finish succeeds; Discard closes and removes an unwanted
 * one.
 */
#include "m4a_writer.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include "mp4_boxes.h"

namespace aac_encoder {

namespace {

// Seconds from 1904 (the MP4 epoch) to 1970.
constexpr uint64_t kMp4EpochOffset = 2082844800;
// About half a second of frames in each chunk.
constexpr uint32_t kChunkSpanDivisor = 2;
// Three letters of five bits each, stored as the letter minus 0x60: u = 21, n = 14, d = 4.
constexpr uint32_t kLanguageUndefined = 0x55C4;  // "und"
constexpr uint32_t kAudioObjectType = 0x40;      // MPEG-4 audio
constexpr uint32_t kAudioStream = 0x15;          // audio stream, upstream 0, reserved 1
constexpr uint32_t kUtf8Data = 1;

// The identity transform; the last entry is 1.0 in 2.30 fixed point, the others are 16.16.
void Matrix(BoxBuffer& b) {
  const uint32_t unity[9] = {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};
  for (uint32_t v : unity) b.U32(v);
}

// The track's frames in chunks of `perChunk`: "stsc" runs and offsets.
struct Chunks {
  uint32_t perChunk = 1;
  std::vector<uint64_t> offsets;
};

// The frames lie back to back from `dataStart`, so a chunk's offset is the sum of the sizes before
// it. Sizes 10, 20, 30 from 48 with two per chunk give the offsets 48 and 78. `perChunk` must not
// be 0.
Chunks ChunksOf(const std::vector<uint32_t>& sizes, uint64_t dataStart, uint32_t perChunk) {
  Chunks chunks;
  chunks.perChunk = perChunk;
  uint64_t offset = dataStart;
  for (size_t i = 0; i < sizes.size(); ++i) {
    if (i % perChunk == 0) chunks.offsets.push_back(offset);
    offset += sizes[i];
  }
  return chunks;
}

// A run holds for all chunks up to the next run's first chunk, so only a shorter last chunk needs
// a second one. 50 frames at 21 per chunk make three chunks and the runs (1, 21) and (3, 8). A
// single chunk gets one run with the actual frame count. Chunk numbers start at 1.
void SampleToChunk(BoxBuffer& b, const Chunks& chunks, size_t frames) {
  size_t box = b.BeginFull("stsc");
  uint32_t last = static_cast<uint32_t>(frames % chunks.perChunk);
  bool shortLast = last != 0 && chunks.offsets.size() > 1;
  b.U32(shortLast ? 2 : (chunks.offsets.empty() ? 0 : 1));
  if (!chunks.offsets.empty()) {
    b.U32(1);
    b.U32(chunks.offsets.size() == 1 ? static_cast<uint32_t>(frames) : chunks.perChunk);
    b.U32(1);
  }
  if (shortLast) {
    b.U32(static_cast<uint32_t>(chunks.offsets.size()));
    b.U32(last);
    b.U32(1);
  }
  b.End(box);
}

void ChunkOffsets(BoxBuffer& b, const Chunks& chunks) {
  // Offsets only grow, so the last one decides whether the whole table needs 64 bits.
  bool wide = !chunks.offsets.empty() && chunks.offsets.back() > UINT32_MAX;
  size_t box = b.BeginFull(wide ? "co64" : "stco");
  b.U32(static_cast<uint32_t>(chunks.offsets.size()));
  for (uint64_t offset : chunks.offsets) {
    if (wide)
      b.U64(offset);
    else
      b.U32(static_cast<uint32_t>(offset));
  }
  b.End(box);
}

uint32_t LargestFrame(const std::vector<uint32_t>& sizes) {
  uint32_t most = 0;
  for (uint32_t s : sizes) most = s > most ? s : most;
  return most;
}

// The most bits in any second of frames, per second.
uint32_t PeakBitrate(const std::vector<uint32_t>& sizes, const M4aTrack& track) {
  // Whole frames that fit in a second: 44100 / 1024 gives 43. The sum slides over that many
  // frames, dropping the one that leaves the window, and the result is scaled by the window's true
  // length of 44032 ticks.
  size_t window = track.timescale / track.frameTicks;
  if (window == 0) window = 1;
  uint64_t sum = 0, most = 0;
  for (size_t i = 0; i < sizes.size(); ++i) {
    sum += sizes[i];
    if (i >= window) sum -= sizes[i - window];
    most = sum > most ? sum : most;
  }
  return static_cast<uint32_t>(most * 8 * track.timescale / (window * track.frameTicks));
}

uint32_t AverageBitrate(const std::vector<uint32_t>& sizes, const M4aTrack& track) {
  uint64_t bytes = 0;
  for (uint32_t s : sizes) bytes += s;
  uint64_t ticks = uint64_t{sizes.size()} * track.frameTicks;
  // A track without frames has no duration to divide by and reports 0.
  return ticks == 0 ? 0 : static_cast<uint32_t>(bytes * 8 * track.timescale / ticks);
}

void Esds(BoxBuffer& b, const M4aTrack& track, const std::vector<uint32_t>& sizes) {
  size_t box = b.BeginFull("esds");
  uint32_t config = static_cast<uint32_t>(track.config.size());
  // Descriptor lengths cover everything nested inside and are written before it, so they are added
  // up ahead. 13 is the decoder's fixed fields (1 + 1 + 3 + 4 + 4 bytes) and each 5 is a nested
  // descriptor's header. A 2-byte config gives 20 here and 34 for the outer descriptor. A field
  // added below must be counted here too.
  uint32_t decoder = 13 + 5 + config;
  b.Descriptor(3, 3 + 5 + decoder + 5 + 1);
  b.U16(0);  // ES_ID
  b.U8(0);   // no dependence, URL or OCR stream
  b.Descriptor(4, decoder);
  b.U8(kAudioObjectType);
  b.U8(kAudioStream);
  b.U24(LargestFrame(sizes));
  b.U32(PeakBitrate(sizes, track));
  b.U32(AverageBitrate(sizes, track));
  b.Descriptor(5, config);
  b.Bytes(track.config);
  b.Descriptor(6, 1);
  b.U8(2);  // the predefined SL configuration of MP4 files
  b.End(box);
}

void SampleDescription(BoxBuffer& b, const M4aTrack& track, const std::vector<uint32_t>& sizes) {
  size_t stsd = b.BeginFull("stsd");
  b.U32(1);
  size_t mp4a = b.Begin("mp4a");
  b.Zeros(6);
  b.U16(1);  // data reference index
  b.Zeros(8);
  b.U16(track.channels);
  b.U16(16);
  b.Zeros(4);
  b.U32(track.timescale << 16);
  Esds(b, track, sizes);
  b.End(mp4a);
  b.End(stsd);
}

void SampleTable(BoxBuffer& b, const M4aTrack& track, const std::vector<uint32_t>& sizes,
                 uint64_t dataStart) {
  size_t stbl = b.Begin("stbl");
  SampleDescription(b, track, sizes);
  size_t stts = b.BeginFull("stts");
  // All frames last equally long, so one run of (count, ticks) describes them; an empty track has
  // no runs.
  b.U32(sizes.empty() ? 0 : 1);
  if (!sizes.empty()) {
    b.U32(static_cast<uint32_t>(sizes.size()));
    b.U32(track.frameTicks);
  }
  b.End(stts);
  // 44100 / 2 / 1024 gives 21 frames per chunk. With a low clock and long frames this can come to
  // 0, which is raised to 1 below because ChunksOf divides by it.
  uint32_t perChunk = track.timescale / kChunkSpanDivisor / track.frameTicks;
  Chunks chunks = ChunksOf(sizes, dataStart, perChunk == 0 ? 1 : perChunk);
  SampleToChunk(b, chunks, sizes.size());
  size_t stsz = b.BeginFull("stsz");
  // A common size of 0 says that each frame's own size follows.
  b.U32(0);
  b.U32(static_cast<uint32_t>(sizes.size()));
  for (uint32_t s : sizes) b.U32(s);
  b.End(stsz);
  ChunkOffsets(b, chunks);
  b.End(stbl);
}

void MediaInformation(BoxBuffer& b, const M4aTrack& track, const std::vector<uint32_t>& sizes,
                      uint64_t dataStart) {
  size_t minf = b.Begin("minf");
  size_t smhd = b.BeginFull("smhd");
  b.U32(0);  // balance, reserved
  b.End(smhd);
  size_t dinf = b.Begin("dinf");
  size_t dref = b.BeginFull("dref");
  b.U32(1);
  // Flag 1 marks the data as being in the same file, so the box needs no address.
  b.End(b.BeginFull("url ", 0, 1));  // the data is in this file
  b.End(dref);
  b.End(dinf);
  SampleTable(b, track, sizes, dataStart);
  b.End(minf);
}

// `type` and `reserved` must be four bytes each, or the fields after them shift.
void Handler(BoxBuffer& b, std::string_view type, std::string_view reserved) {
  size_t hdlr = b.BeginFull("hdlr");
  b.U32(0);
  b.Text(type);
  b.Text(reserved);
  b.Zeros(8);
  b.U8(0);  // an empty name
  b.End(hdlr);
}

void TextItem(BoxBuffer& b, const std::string& text) {
  size_t data = b.BeginFull("data", 0, kUtf8Data);
  b.U32(0);  // locale
  b.Text(text);
  b.End(data);
}

// The gapless playback text: a zero field, then delay, padding and length in hexadecimal, then
// eight zero fields. Delay 2048, padding 352 and length 100000 give " 00000000 00000800 00000160
// 00000000000186A0" before those zeros.
std::string SmpbText(const M4aTrack& track) {
  char text[160];
  std::snprintf(text, sizeof text, " 00000000 %08X %08X %016llX",
                static_cast<unsigned>(track.delay), static_cast<unsigned>(track.padding),
                static_cast<unsigned long long>(track.length));
  std::string smpb = text;
  for (int i = 0; i < 8; ++i) smpb += " 00000000";
  return smpb;
}

void UserData(BoxBuffer& b, const M4aTrack& track) {
  size_t udta = b.Begin("udta");
  size_t meta = b.BeginFull("meta");
  Handler(b, "mdir", "appl");
  size_t ilst = b.Begin("ilst");
  size_t too = b.Begin("\xA9too");
  TextItem(b, track.encoder);
  b.End(too);
  // A free-form item: "mean" and "name" together form its key and must come before the data.
  size_t item = b.Begin("----");
  size_t mean = b.BeginFull("mean");
  b.Text("com.apple.iTunes");
  b.End(mean);
  size_t name = b.BeginFull("name");
  b.Text("iTunSMPB");
  b.End(name);
  TextItem(b, SmpbText(track));
  b.End(item);
  b.End(ilst);
  b.End(meta);
  b.End(udta);
}

}  // namespace

// Only closes the file; what was written stays on disk unless Discard is called.
M4aWriter::~M4aWriter() {
  if (file_ != nullptr) std::fclose(file_);
}

void M4aWriter::Discard() {
  // Closed before removal, as Windows does not delete a file that is still open this way.
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (!path_.empty()) std::remove(path_.c_str());
}

// Reads errno, so it must be called right after the call that failed. It returns false so that
// callers can return its result directly.
bool M4aWriter::Fail(std::string* error) {
  *error = path_ + ": " + std::strerror(errno);
  return false;
}

bool M4aWriter::Open(const std::string& path, std::string* error) {
  path_ = path;
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) return Fail(error);
  BoxBuffer b;
  size_t ftyp = b.Begin("ftyp");
  b.Text("M4A ");
  b.U32(0);
  b.Text("M4A mp42isom");
  b.U32(0);
  b.End(ftyp);
  // Room for a 64-bit "mdat" size, should the frames pass 4 GB.
  b.End(b.Begin("free"));
  // Kept for later: Finish patches the header here, and the first frame starts 8 bytes further on.
  mdatStart_ = b.Data().size();
  b.End(b.Begin("mdat"));
  const auto& bytes = b.Data();
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) return Fail(error);
  return true;
}

bool M4aWriter::WriteFrame(const uint8_t* bytes, size_t size, std::string* error) {
  if (std::fwrite(bytes, 1, size, file_) != size) return Fail(error);
  // Recorded only after a complete write; the order of the sizes is the order of the frames in the
  // file, which the chunk offsets rely on.
  sizes_.push_back(static_cast<uint32_t>(size));
  written_ += size;
  return true;
}

std::vector<uint8_t> M4aWriter::MovieBox(const M4aTrack& track) const {
  const uint32_t now = static_cast<uint32_t>(std::time(nullptr) + kMp4EpochOffset);
  // Counts all coded ticks, including the encoder's delay and padding; the amounts to trim are
  // told only in the text written by UserData.
  const uint32_t duration = static_cast<uint32_t>(sizes_.size() * track.frameTicks);
  BoxBuffer b;
  size_t moov = b.Begin("moov");
  size_t mvhd = b.BeginFull("mvhd");
  b.U32(now);
  b.U32(now);
  b.U32(track.timescale);
  b.U32(duration);
  b.U32(0x10000);  // rate 1.0
  b.U16(0x100);    // volume 1.0
  b.Zeros(10);
  Matrix(b);
  b.Zeros(24);
  b.U32(2);  // the next track's id
  b.End(mvhd);
  size_t trak = b.Begin("trak");
  size_t tkhd = b.BeginFull("tkhd", 0, 7);  // enabled, in the movie and its preview
  b.U32(now);
  b.U32(now);
  b.U32(1);
  b.U32(0);
  b.U32(duration);
  b.Zeros(12);   // reserved, layer, alternate group
  b.U16(0x100);  // volume
  b.U16(0);
  Matrix(b);
  b.Zeros(8);  // width, height
  b.End(tkhd);
  size_t mdia = b.Begin("mdia");
  size_t mdhd = b.BeginFull("mdhd");
  b.U32(now);
  b.U32(now);
  b.U32(track.timescale);
  b.U32(duration);
  b.U16(kLanguageUndefined);
  b.U16(0);
  b.End(mdhd);
  // The explicit length is needed: a view made from the literal alone would end at its first zero
  // byte and be empty.
  Handler(b, "soun", std::string_view("\0\0\0\0", 4));
  // The 8 bytes skip the "mdat" header. This holds for the 64-bit size as well, since that header
  // grows backwards over the "free" box.
  MediaInformation(b, track, sizes_, mdatStart_ + 8);
  b.End(mdia);
  b.End(trak);
  UserData(b, track);
  b.End(moov);
  return b.Data();
}

bool M4aWriter::Finish(const M4aTrack& track, std::string* error) {
  uint64_t mdatSize = 8 + written_;
  std::vector<uint8_t> moov = MovieBox(track);
  // Written while the file position is still behind the last frame; the header is patched only
  // afterwards.
  if (std::fwrite(moov.data(), 1, moov.size(), file_) != moov.size()) return Fail(error);
  BoxBuffer header;
  if (mdatSize > UINT32_MAX) {  // the "free" box becomes the 64-bit size
    header.U32(1);
    header.Text("mdat");
    // The longer header starts 8 bytes earlier, so the box grows by 8. The size of 1 before the
    // name tells readers to look for the 64-bit size after it.
    header.U64(mdatSize + 8);
  } else {
    header.U32(static_cast<uint32_t>(mdatSize));
    header.Text("mdat");
  }
  long at = static_cast<long>(mdatSize > UINT32_MAX ? mdatStart_ - 8 : mdatStart_);
  const auto& bytes = header.Data();
  if (std::fseek(file_, at, SEEK_SET) != 0 ||
      std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    return Fail(error);
  }
  int closed = std::fclose(file_);
  // Cleared before the result is looked at, so that the destructor or Discard does not close the
  // file again. Closing can fail too, when buffered bytes cannot be written.
  file_ = nullptr;
  if (closed != 0) return Fail(error);
  return true;
}

}  // namespace aac_encoder
