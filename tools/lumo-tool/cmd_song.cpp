// probe, samples, decode: the reader and the decoder from the command line.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "command.h"
#include "engine/song_file.h"
#include "engine/wav_file.h"

namespace lumo::tool {
namespace {

// Prints key=value lines for scripts. A song that cannot be probed gives status 3 with the reason,
// and nothing on stdout.
int RunProbe(const Args& args) {
  if (args.size() != 1) return Usage("probe");
  StreamFormat f;
  std::string why;
  if (ProbeSong(args[0], &f, &why) != 0) {
    return Fail(args[0] + ": not a playable M4A song: " + why);
  }
  // Indexed by the numeric value of trimSource, so the order must follow that enum, and a new
  // value there needs a string here.
  static const char* const kSources[] = {"none", "edit list", "iTunSMPB",
                                         "edit list, to the media's end (mdhd)",
                                         "edit list, to the media's end (stts)"};
  std::printf(
      "track=%d\nsampleCount=%u\nsbr=%u\nsampleRate=%u\nchannels=%u\naverageBitrate=%u\n"
      "maxSampleSize=%u\n",
      f.track, f.sampleCount, f.sbr, f.sampleRate, f.channels, f.averageBitrate, f.maxSampleSize);
  // Both lengths: every decoded frame, and the song's real frames.
  std::printf("decodedFrames=%llu\nframes=%llu\ndelay=%llu\nlengthFrom=%s\nseconds=%.3f\n",
              static_cast<unsigned long long>(f.DecodedFrames()),
              static_cast<unsigned long long>(f.frames), static_cast<unsigned long long>(f.delay),
              kSources[static_cast<int>(f.trimSource)],
              static_cast<double>(f.frames) / f.sampleRate);
  return 0;
}

// Lists the reader's sample table without decoding anything. TRACK overrides the track that the
// song file picks itself.
int RunSamples(const Args& args) {
  if (args.empty() || args.size() > 2) return Usage("samples");
  SongFile song;
  if (song.Open(args[0]) != 0) return Fail(args[0] + ": cannot open");
  Mp4AudioReader* reader = song.reader();
  int track = args.size() == 2 ? std::atoi(args[1].c_str()) : song.AudioTrack();
  // Checks a typed number and AudioTrack's own result alike, so a negative or too large track
  // never reaches the calls below.
  if (track < 0 || track >= reader->TrackCount()) return Fail(args[0] + ": no such audio track");
  uint32_t count = reader->SampleCount(track);
  for (uint32_t n = 0; n < count; ++n) {
    std::printf("%u %llu %u\n", n, static_cast<unsigned long long>(reader->SampleOffset(track, n)),
                reader->SampleSize(track, n));
  }
  return 0;
}

int RunDecode(const Args& args) {
  if (args.size() != 2) return Usage("decode");
  StreamFormat f;
  WavFile wav;
  // Turns false at the first failed Open. That stops the callback from trying again with each
  // block, and the failure is reported once decoding is over.
  bool created = true;
  int opened = DecodeSong(args[0], &f, [&](const int16_t* pcm, uint32_t bytes) {
    // The file is made once the format is known, with the first frame.
    if (!wav.IsOpen() && created) created = wav.Open(args[1], f.channels, f.sampleRate);
    wav.Append(pcm, bytes);
  });
  // Tested before the Open below, so that a song which failed to decode does not get an empty file
  // made for it there.
  if (opened != 0) return Fail(args[0] + ": not a playable M4A song");
  // The callback never ran, so the file is still to be made; the result is a WAV file without
  // samples.
  if (!wav.IsOpen() && created) created = wav.Open(args[1], f.channels, f.sampleRate);  // no frames
  if (!created) return Fail(args[1] + ": cannot create");
  // Status 1 here, against 3 when the file could not be created. The summary below goes to stderr,
  // so stdout stays empty.
  if (!wav.Finish()) return Fail(args[1] + ": cannot be written", 1);
  std::fprintf(stderr, "decoded %llu frames: %u Hz, %u channels%s\n",
               static_cast<unsigned long long>(f.frames), f.sampleRate, f.channels,
               f.sbr ? ", SBR" : "");
  return 0;
}

ToolCommand probe{"probe", "FILE", "print the stream format of the song's audio track", RunProbe};
ToolCommand samples{"samples", "FILE [TRACK]",
                    "print each access unit: number, absolute file offset, size", RunSamples};
ToolCommand decode{"decode", "FILE OUT.wav",
                   "decode the song's real samples to a 16-bit WAV file", RunDecode};

}  // namespace
}  // namespace lumo::tool
