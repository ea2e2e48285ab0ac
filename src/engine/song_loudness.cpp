/*
 * Turns a song's loudness tags into gains and peaks, and those into one linear factor for its
 * samples. ReadLoudness finds each tag regardless of case and hands its text to the matching
 * parser, whose true or false decides whether LoudnessFactor will use that gain at all. Peaks have
 * no such flag: 0 stands for unknown, which is also what a malformed peak leaves behind. No state
 * is kept between calls.
 */
#include "engine/song_loudness.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace lumo {

namespace {
std::string Trimmed(const std::string& text) {
  size_t a = 0, b = text.size();
  while (a < b && (std::isspace(static_cast<unsigned char>(text[a])) || text[a] == '\0')) ++a;
  while (b > a && (std::isspace(static_cast<unsigned char>(text[b - 1])) || text[b - 1] == '\0'))
    --b;
  return text.substr(a, b - a);
}

bool Number(const std::string& text, double* value, std::string* rest) {
  const char* begin = text.c_str();
  char* end = nullptr;
  double v = std::strtod(begin, &end);
  if (end == begin || !std::isfinite(v)) return false;
  *value = v;
  *rest = Trimmed(end);
  return true;
}
}  // namespace

bool ParseGainDb(const std::string& text, double* db) {
  double v = 0;
  std::string rest;
  if (!Number(Trimmed(text), &v, &rest)) return false;
  if (!rest.empty() && rest != "dB" && rest != "db" && rest != "DB") return false;
  if (std::fabs(v) > 60.0) return false;
  *db = v;
  return true;
}

bool ParsePeak(const std::string& text, double* peak) {
  double v = 0;
  std::string rest;
  if (!Number(Trimmed(text), &v, &rest) || !rest.empty() || v <= 0 || v >= 100) return false;
  *peak = v;
  return true;
}

bool ParseSoundCheck(const std::string& text, double* db) {
  const char* p = text.c_str();
  unsigned long values[2] = {};
  for (unsigned long& v : values) {
    while (*p == ' ') ++p;
    char* end = nullptr;
    v = std::strtoul(p, &end, 16);
    if (end == p || (*end != ' ' && *end != '\0')) return false;
    p = end;
  }
  // With "000003E8 000007D0" the fields are 1000 and 2000; the louder, 2000, gives -10 x log10(2),
  // about -3.01 dB.
  const unsigned long louder = values[0] > values[1] ? values[0] : values[1];
  if (louder == 0) return false;
  // The value is 1000 times the power ratio to the reference level.
  *db = -10.0 * std::log10(static_cast<double>(louder) / 1000.0);
  return std::fabs(*db) <= 60.0;
}

SongLoudness ReadLoudness(const std::map<std::string, std::string>& items, std::string* problems) {
  SongLoudness l;
  auto find = [&items](const char* name) -> const std::string* {
    for (const auto& [key, value] : items) {
      if (strcasecmp(key.c_str(), name) == 0) return &value;
    }
    return nullptr;
  };
  auto note = [problems](const char* name, const std::string& value) {
    if (problems) *problems += std::string(name) + ": malformed value \"" + value + "\" ignored\n";
  };
  // The presence of the ReplayGain tag decides, not its validity: iTunNORM is read only when that
  // tag is absent.
  if (const std::string* v = find("replaygain_track_gain")) {
    l.hasTrack = ParseGainDb(*v, &l.trackGain);
    if (!l.hasTrack) note("replaygain_track_gain", *v);
  } else if (const std::string* n = find("iTunNORM")) {
    l.hasTrack = ParseSoundCheck(*n, &l.trackGain);
    if (!l.hasTrack) note("iTunNORM", *n);
  }
  if (const std::string* v = find("replaygain_album_gain")) {
    l.hasAlbum = ParseGainDb(*v, &l.albumGain);
    if (!l.hasAlbum) note("replaygain_album_gain", *v);
  }
  if (const std::string* v = find("replaygain_track_peak")) {
    if (!ParsePeak(*v, &l.trackPeak)) note("replaygain_track_peak", *v);
  }
  if (const std::string* v = find("replaygain_album_peak")) {
    if (!ParsePeak(*v, &l.albumPeak)) note("replaygain_album_peak", *v);
  }
  return l;
}

double LoudnessFactor(const SongLoudness& l, int mode, double preampDb) {
  if (mode == kReplayGainOff) return 1.0;
  bool album = mode == kReplayGainAlbum && l.hasAlbum;
  if (!album && !l.hasTrack) {
    if (!l.hasAlbum) return 1.0;
    album = true;  // only an album value: better than none
  }
  const double gain = album ? l.albumGain : l.trackGain;
  double peak = album ? l.albumPeak : l.trackPeak;
  // The other pair's peak stands in for an unknown one; with both unknown, no limit applies.
  if (peak <= 0) peak = album ? l.trackPeak : l.albumPeak;
  // A gain of +6 dB with no pre-amp gives about 1.995; with a peak of 0.9 that would reach 1.80,
  // so the factor becomes 1 / 0.9, about 1.11.
  double factor = std::pow(10.0, (gain + preampDb) / 20.0);
  // Clipping prevention: the loudest sample stays at full scale.
  if (peak > 0 && factor * peak > 1.0) factor = 1.0 / peak;
  return factor;
}

}  // namespace lumo
