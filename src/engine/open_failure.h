#pragma once
// Why a song did not start, in the few kinds the window tells apart, and
// what a start reports.
#include <string>

namespace lumo {

enum class OpenFailure {
  kNone,        // it plays (or nothing was tried)
  kNoDevice,    // there is no sound device to play it on
  kMissing,     // no file at the path
  kUnreadable,  // a file that may not be read (its permissions, a folder)
  kNotM4a,      // a file, but no MP4 with an AAC track (another format, empty, random bytes)
  kDamaged,     // an MP4 whose index or audio is broken or missing (a cut download)
};

// What PlaybackEngine::Play did: the song plays, or the kind of failure the
// window names, with the reader's or the decoder's own words for it ("no
// AAC audio track", "no such file", ...).
struct PlayResult {
  bool started = false;
  OpenFailure failure = OpenFailure::kNone;
  std::string reason;  // empty when it started
};

}  // namespace lumo
