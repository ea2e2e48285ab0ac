#include "engine/song_file.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/song_decoder.h"
#include "platform/file_system.h"

namespace lumo {

namespace {
constexpr uint32_t kMaxAccessUnitBytes = 64 * 1024;

uint32_t ReadCallback(void* userData, void* buffer, uint32_t length) {
  return static_cast<InputFile*>(userData)->Read(buffer, length);
}
int SeekCallback(void* userData, uint64_t position) {
  return static_cast<InputFile*>(userData)->Seek(position) ? 0 : -1;
}
}  // namespace

Mp4StreamCallbacks FileStreamCallbacks(InputFile* file) {
  Mp4StreamCallbacks cb;
  cb.read = ReadCallback;
  cb.seek = SeekCallback;
  cb.userData = file;
  return cb;
}

int SongFile::Open(const std::string& path) {
  Close();
  if (!file_.Open(path)) {
    if (PathExists(path)) return Refuse("cannot be read", OpenFailure::kUnreadable);
    return Refuse("no such file", OpenFailure::kMissing);
  }
  callbacks_ = FileStreamCallbacks(&file_);
  reader_ = Mp4AudioReader::Open(callbacks_);
  if (!reader_) {
    Close();
    return Refuse("out of memory");
  }
  return 0;
}

int SongFile::Refuse(const char* why, OpenFailure kind) {
  error_ = why;
  failure_ = kind;
  return -1;
}

int SongFile::RefuseWithoutTrack() {
  constexpr OpenFailure kOther = OpenFailure::kNotM4a;
  if (reader_->TrackCount() > 0) return Refuse("no AAC audio track", kOther);
  uint8_t head[8] = {};
  if (file_.Seek(0)) file_.Read(head, sizeof head);
  if (head[0] == 0xFF && (head[1] & 0xF6) == 0xF0)
    return Refuse("a raw AAC stream (ADTS), not an MP4 file", kOther);
  if (std::memcmp(head, "ADIF", 4) == 0)
    return Refuse("a raw AAC stream (ADIF), not an MP4 file", kOther);
  // An MP4 file's first box names its brand; without its index (an
  // unfinished download of a file whose index comes last) it has no track.
  if (std::memcmp(head + 4, "ftyp", 4) == 0) return Refuse("an MP4 file without its index");
  return Refuse("not an MP4 file", kOther);
}

// A file cut short (an unfinished download) still has its whole index,
// but its last samples point past its end: the access units before the
// first one whose bytes are not all there.
uint32_t SongFile::WholeSamples(int track) {
  const uint64_t size = file_.Size();
  auto there = [&](uint32_t n) {
    return reader_->SampleOffset(track, n) + reader_->SampleSize(track, n) <= size;
  };
  uint32_t count = reader_->SampleCount(track);
  // Samples lie in file order: only a cut file needs the search for its
  // first missing unit, halving the range (a damaged index may claim
  // billions of units).
  if (count == 0 || there(count - 1)) return count;
  uint32_t low = 0, high = count - 1;  // unit `high` is not all there
  while (low < high) {
    uint32_t middle = low + (high - low) / 2;
    if (there(middle)) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

int SongFile::SelectTrack(AacDecoder& decoder, StreamFormat* format) {
  if (!reader_) return Refuse("not open");
  // The decoder is configured with the audio track's own configuration,
  // so a file whose first track is video still plays its audio.
  std::vector<uint8_t> config;
  int track = AudioTrack(&config);
  if (track < 0) return RefuseWithoutTrack();
  if (decoder.Open(config.data(), static_cast<uint32_t>(config.size())) != 0) {
    return Refuse("the audio track's decoder configuration is not AAC");
  }

  StreamFormat f;
  f.track = track;
  f.maxSampleSize = reader_->MaxSampleSize(track);
  f.sampleCount = reader_->SampleCount(track);
  f.averageBitrate = reader_->AverageBitrate(track);
  // An AAC access unit holds at most 6144 bits per channel; a size table
  // that claims far more is damaged, and is not worth a huge buffer.
  if (f.sampleCount == 0 || f.maxSampleSize == 0) return Refuse("the audio track has no samples");
  if (f.maxSampleSize > kMaxAccessUnitBytes)
    return Refuse("the audio track's sample table is damaged");
  // A song cut short plays (and exports) the access units that are there
  // and then ends as any song does.
  if (uint32_t whole = WholeSamples(track); whole < f.sampleCount) {
    if (whole == 0) return Refuse("truncated: none of the audio is in the file");
    std::fprintf(stderr, "Lumo: the song is cut short: %u of its %u access units are there\n",
                 whole, f.sampleCount);
    f.sampleCount = whole;
  }
  std::vector<uint8_t> unit(f.maxSampleSize);
  uint32_t size = reader_->ReadSample(track, 0, unit.data(), f.maxSampleSize);
  if (decoder.DecodeFirstFrame(unit.data(), size, &f.sbr, &f.ps, &f.sampleRate, &f.channels) != 0 ||
      f.sampleRate == 0) {
    return Refuse("the audio track does not decode as AAC");
  }
  if (f.channels == 0 || f.channels > 2) return Refuse("more than two channels");
  if (!ReadTrim(track, decoder.OutputDelay(), &f)) return -1;
  std::string problems;
  f.loudness = ReadLoudness(reader_->Movie().freeform, &problems);
  if (!problems.empty()) std::fprintf(stderr, "lumo: loudness tags: %s", problems.c_str());
  decoderConfig_ = std::move(config);
  if (ResetDecoder(decoder) != 0) return Refuse("the AAC decoder cannot be opened");
  error_.clear();
  failure_ = OpenFailure::kNone;
  *format = f;
  return 0;
}

bool SongFile::ReadTrim(int track, uint32_t libraryDelay, StreamFormat* f) {
  const Mp4Track* t = reader_->Track(track);
  TrimInputs in;
  in.decodedFrames = f->DecodedFrames();
  in.outputRate = f->sampleRate;
  in.unitFrames = 1024u * (f->sbr ? 2 : 1);
  in.mediaTimescale = t->timing.mediaTimescale;
  in.movieTimescale = reader_->Movie().movieTimescale;
  in.mediaDuration = t->timing.mediaDuration;
  in.sampleDuration = t->timing.sampleDuration;
  in.hasEditList = t->timing.hasEditList;
  in.edits = t->timing.edits;
  in.sbr = f->sbr != 0;
  auto smpb = reader_->Movie().freeform.find("iTunSMPB");
  if (smpb != reader_->Movie().freeform.end()) in.smpb = smpb->second;
  SongTrim trim;
  std::string why;
  if (!ResolveSongTrim(in, &trim, &why)) {
    error_ = why;
    failure_ = OpenFailure::kDamaged;
    return false;
  }
  f->trimSource = trim.source;
  // A declared delay counts from the stream; the decoder's own delay comes
  // on top (and its last frames are flushed out at the end). Without one,
  // dropping unit 0's output covers the decoder's delay.
  f->decoderDelay = trim.source == SongTrim::Source::kNone ? 0 : libraryDelay;
  f->delay = trim.delay + f->decoderDelay;
  f->frames = trim.frames;
  return true;
}

int SongFile::ResetDecoder(AacDecoder& decoder) const {
  return decoder.Open(decoderConfig_.data(), static_cast<uint32_t>(decoderConfig_.size()));
}

int SongFile::AudioTrack(std::vector<uint8_t>* config) const {
  if (!reader_) return -1;
  std::vector<uint8_t> copy;
  for (int i = 0; i < reader_->TrackCount(); ++i) {
    reader_->DecoderConfig(i, &copy);
    if (!copy.empty()) {
      if (config) *config = std::move(copy);
      return i;
    }
  }
  return -1;
}

void SongFile::Close() {
  error_.clear();
  failure_ = OpenFailure::kNone;
  decoderConfig_.clear();
  reader_.reset();
  file_.Close();
}

int ProbeSong(const std::string& path, StreamFormat* format, std::string* why) {
  SongFile song;
  AacDecoder decoder;
  int result = song.Open(path) == 0 ? song.SelectTrack(decoder, format) : -1;
  if (result != 0 && why) *why = song.error();
  return result;
}

int DecodeSong(const std::string& path, StreamFormat* format,
               const std::function<void(const int16_t* pcm, uint32_t bytes)>& frame) {
  SongDecoder song;
  if (song.Open(path) != 0) return -1;
  *format = song.format();
  std::vector<int16_t> pcm(AacDecoder::kOutputSamples);
  for (;;) {
    uint32_t bytes = song.DecodeNext(pcm.data());
    if (bytes == 0) break;
    frame(pcm.data(), bytes);
  }
  return 0;
}

}  // namespace lumo
