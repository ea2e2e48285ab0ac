#pragma once
// Even loudness across songs: the ReplayGain values taggers write as
// free-form items ("replaygain_track_gain" "-6.20 dB", "..._peak"
// "0.988525", and the album pair) and Apple's Sound Check ("iTunNORM"),
// turned into one factor applied to the decoded samples before the
// effects and the volume.
#include <map>
#include <string>

#include "engine/effect_values.h"

namespace lumo {

// The mode and the pre-amp are EffectValues members (engine/effect_values.h).

struct SongLoudness {
  bool hasTrack = false, hasAlbum = false;
  double trackGain = 0, albumGain = 0;  // dB
  double trackPeak = 0, albumPeak = 0;  // linear, 0: unknown
};

// "-6.20 dB", "+1.5 dB", "-6.2": the value in dB; false for anything else
// (or a gain beyond +/-60 dB).
bool ParseGainDb(const std::string& text, double* db);
// "0.988525": a linear peak above 0 and below 100.
bool ParsePeak(const std::string& text, double* peak);
// Sound Check: the louder of the first two hexadecimal fields, as gain in dB.
bool ParseSoundCheck(const std::string& text, double* db);

// Reads the song's items; a malformed value is left out and described in
// `problems` (one line each), never applied.
SongLoudness ReadLoudness(const std::map<std::string, std::string>& items, std::string* problems);

// The factor for a mode and pre-amp: 1 when off or without a value; never
// so large that the peak would pass full scale.
double LoudnessFactor(const SongLoudness& l, int mode, double preampDb);

}  // namespace lumo
