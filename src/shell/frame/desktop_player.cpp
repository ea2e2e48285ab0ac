/*
 * Translates between the desktop's media controls and the player, in both directions. Requests are
 * checked against the present state and then run through the stored commands, except seeks within
 * the song, which go straight to the engine. Answers are worked out afresh from the engine, the
 * playlist and the settings on each call; only the song's tags are cached. The free functions hold
 * the conversions of play modes, file addresses and tooltip text, and need no player object.
 */
#include "shell/frame/desktop_player.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/code_page.h"
#include "playlist/playlist.h"
#include "shell/frame/player_frame.h"
#include "settings/settings.h"
#include "tags/tag_record.h"

namespace lumo {

namespace {

constexpr int64_t kMicros = 1000000;

// Gives -1 for anything but a hex digit, by which LocalPathOfUri tells a real escape from a stray
// percent sign.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

MprisLoop LoopOfPlayMode(PlayMode mode) {
  switch (mode) {
    case PlayMode::kNormal:
      return MprisLoop::kNone;
    case PlayMode::kSingleRepeat:
      return MprisLoop::kTrack;
    // Takes list repeat, shuffle and also any unknown number kept from the settings file.
    default:
      return MprisLoop::kPlaylist;
  }
}

bool ShuffleOfPlayMode(PlayMode mode) { return mode == PlayMode::kShuffle; }

PlayMode PlayModeForLoop(MprisLoop loop) {
  switch (loop) {
    case MprisLoop::kNone:
      return PlayMode::kNormal;
    case MprisLoop::kTrack:
      return PlayMode::kSingleRepeat;
    case MprisLoop::kPlaylist:
      break;
  }
  return PlayMode::kListRepeat;
}

// The mode before shuffle is not remembered, so switching shuffle off gives list repeat; when
// shuffle was not on, the mode stays as it is.
PlayMode PlayModeForShuffle(PlayMode mode, bool shuffle) {
  if (shuffle) return PlayMode::kShuffle;
  return mode == PlayMode::kShuffle ? PlayMode::kListRepeat : mode;
}

std::string LocalPathOfUri(const std::string& uri) {
  // A plain path is returned undecoded, so a "%20" in a file's real name survives.
  if (!uri.empty() && uri[0] == '/') return uri;
  const std::string scheme = "file://";
  if (uri.compare(0, scheme.size(), scheme) != 0) return "";
  std::string rest = uri.substr(scheme.size());
  // Only this machine: an empty host or "localhost".
  if (rest.compare(0, 9, "localhost") == 0) rest.erase(0, 9);
  if (rest.empty() || rest[0] != '/') return "";
  std::string path;
  for (size_t i = 0; i < rest.size(); ++i) {
    // Both digits must lie inside the string and be hex, else the percent sign is copied as it
    // stands. For "%20" the byte is 2 * 16 + 0 = 32, a space.
    if (rest[i] == '%' && i + 2 < rest.size() && HexValue(rest[i + 1]) >= 0 &&
        HexValue(rest[i + 2]) >= 0) {
      path += static_cast<char>(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2]));
      i += 2;
    } else {
      path += rest[i];
    }
  }
  // A decoded "%00" would end the path early wherever it is used as a C string.
  if (path.find('\0') != std::string::npos) return "";
  return path;
}

std::string FileUriOf(const std::string& path) {
  std::error_code error;
  std::string absolute = std::filesystem::absolute(path, error).lexically_normal().string();
  if (error) absolute = path;
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  // The unsigned type matters: a byte such as 0xC3 must give the table indexes 12 and 3 ("%C3"),
  // where a signed char could give a negative one.
  for (unsigned char c : absolute) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

void DesktopPlayer::PlayPause() {
  if (Status() == MprisStatus::kPlaying) {
    commands_.pause();
  } else {
    commands_.play();
  }
}

void DesktopPlayer::Pause() {
  // The pause command toggles, so without this test a pause request would resume a paused song.
  if (Status() == MprisStatus::kPlaying) commands_.pause();
}

void DesktopPlayer::Next() {
  if (playlist_.Count() > 0) commands_.next();
}

void DesktopPlayer::Previous() {
  if (playlist_.Count() > 0) commands_.previous();
}

void DesktopPlayer::Seek(int64_t offsetMicros) {
  if (!CanSeek()) return;
  int64_t target = PositionMicros() + offsetMicros;
  // Seeking to or past the end moves on to the next song, while a target before the start is
  // raised to 0 below.
  if (target >= LengthMicros()) {
    Next();
    return;
  }
  engine_->Seek(static_cast<double>(std::max<int64_t>(target, 0)) / kMicros);
}

void DesktopPlayer::SetPosition(const std::string& trackId, int64_t positionMicros) {
  // The track id must still name the current entry, so a request made for an earlier song does not
  // move this one. Unlike Seek, a position out of range is ignored, not clamped.
  if (!CanSeek() || trackId != TrackId()) return;
  if (positionMicros < 0 || positionMicros > LengthMicros()) return;
  engine_->Seek(static_cast<double>(positionMicros) / kMicros);
}

std::string TrayToolTipText(MprisStatus status, const MprisMetadata& song) {
  if (status == MprisStatus::kStopped || song.trackId.empty()) return "Lumo\n已停止";
  const std::string name = song.artist.empty() ? song.title : song.title + " - " + song.artist;
  return name + (status == MprisStatus::kPlaying ? "\n正在播放" : "\n已暂停");
}

bool DesktopPlayer::OpenUri(const std::string& uri) {
  std::string path = LocalPathOfUri(uri);
  if (path.empty()) return false;
  commands_.openFile(path);
  return true;
}

void DesktopPlayer::SetVolume(double level) {
  // NaN would pass through the clamp unchanged and has no meaningful rounding.
  if (std::isnan(level)) return;
  // Rounds to the nearest step: 0.456 becomes 46, and 1.5 is first clamped to 1.0 and gives 100.
  commands_.setVolume(static_cast<int>(std::lround(std::clamp(level, 0.0, 1.0) * 100)));
}

void DesktopPlayer::SetLoopStatus(MprisLoop loop) { commands_.setPlayMode(PlayModeForLoop(loop)); }

void DesktopPlayer::SetShuffle(bool shuffle) {
  commands_.setPlayMode(PlayModeForShuffle(settings_.playMode, shuffle));
}

MprisStatus DesktopPlayer::Status() const {
  if (!engine_->IsOpen()) return MprisStatus::kStopped;
  return engine_->IsPaused() ? MprisStatus::kPaused : MprisStatus::kPlaying;
}

std::string DesktopPlayer::TrackId() const {
  if (playlist_.Count() == 0) return "";
  // Song numbers count from 1. The empty list has to be handled first, since clamp needs its upper
  // bound to be no less than its lower.
  int songNo = std::clamp(playlist_.currentSongNo, 1, playlist_.Count());
  return "/org/lumo/Lumo/track/" + std::to_string(songNo);
}

int64_t DesktopPlayer::LengthMicros() const {
  if (!engine_->IsOpen() || engine_->sampleRate() == 0) return 0;
  int64_t samples = static_cast<int64_t>(engine_->songFrames());
  // Multiplying before dividing keeps the fraction of a second: 66150 frames at 44100 Hz give
  // 1500000, not 1000000.
  return samples * kMicros / engine_->sampleRate();
}

MprisMetadata DesktopPlayer::Metadata() const {
  MprisMetadata m;
  m.trackId = TrackId();
  if (m.trackId.empty()) return m;
  // The same clamp as in TrackId, less one for the index from 0, so id and entry always agree.
  const PlaylistEntry* entry =
      playlist_.EntryAt(std::clamp(playlist_.currentSongNo, 1, playlist_.Count()) - 1);
  // The engine may have a different file open than the list's current song; its length would then
  // be the wrong one, so 0 is given.
  bool current = engine_->IsOpen() && engine_->filePath() == entry->path;
  m.lengthMicros = current ? LengthMicros() : 0;
  const SongTags& tags = TagsOf(entry->path);
  m.title = AnsiToUtf8(tags.title.empty() ? entry->title : tags.title);
  m.artist = AnsiToUtf8(tags.artist);
  m.album = AnsiToUtf8(tags.album);
  m.url = FileUriOf(entry->path);
  return m;
}

// Returns a reference to the single cached record, which the next call for another or changed file
// overwrites. A file that cannot be examined counts as size -1 and time 0, so it too is read only
// once while that lasts.
const SongTags& DesktopPlayer::TagsOf(const std::string& path) const {
  std::error_code error;
  const std::filesystem::path file(path);
  const auto size = std::filesystem::file_size(file, error);
  const int64_t bytes = error ? -1 : static_cast<int64_t>(size);
  const auto time = std::filesystem::last_write_time(file, error);
  const int64_t modified = error ? 0 : static_cast<int64_t>(time.time_since_epoch().count());
  if (tags_.path == path && tags_.size == bytes && tags_.modified == modified) return tags_;
  TagRecord record;
  ReadTags(path, &record);
  tags_ = SongTags{path, bytes, modified, record.title, record.artist, record.album};
  return tags_;
}

int64_t DesktopPlayer::PositionMicros() const {
  return engine_->PositionMicros();
}

double DesktopPlayer::Volume() const { return std::clamp(settings_.volume, 0, 100) / 100.0; }
MprisLoop DesktopPlayer::LoopStatus() const { return LoopOfPlayMode(settings_.playMode); }
bool DesktopPlayer::Shuffle() const { return ShuffleOfPlayMode(settings_.playMode); }
bool DesktopPlayer::CanGoNext() const { return playlist_.Count() > 0; }
bool DesktopPlayer::CanGoPrevious() const { return playlist_.Count() > 0; }
bool DesktopPlayer::CanPlay() const { return playlist_.Count() > 0; }
// A length of 0 also covers an unknown sample rate, so the seek methods need no check of their
// own.
bool DesktopPlayer::CanSeek() const { return engine_->IsOpen() && LengthMicros() > 0; }

void SetFrameTransportCommands(PlayerCommands& commands, std::function<PlayerFrame*()> frame,
                               std::function<void()> wake) {
  // The frame is asked for on each run instead of being captured once, so a command that outlives
  // the frame does nothing, and does not wake either.
  auto command = [frame, wake](void (PlayerFrame::*run)()) {
    return [frame, wake, run] {
      PlayerFrame* f = frame();
      if (!f) return;
      (f->*run)();
      wake();
    };
  };
  commands.play = command(&PlayerFrame::PlayCommand);
  commands.pause = command(&PlayerFrame::PauseCommand);
  commands.stop = command(&PlayerFrame::StopCommand);
  commands.next = command(&PlayerFrame::NextCommand);
  commands.previous = command(&PlayerFrame::PreviousCommand);
}

}  // namespace lumo
