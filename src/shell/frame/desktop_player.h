#pragma once
// The player as the desktop's media controls see it: an MprisPlayer over
// the playback engine, the playlist and the settings. The commands are the
// player's own (play, pause, stop, next, previous, adding a file, the
// volume and the play mode as the menu sets them); the state is read from
// the engine, the playlist and the settings each time it is asked for.
//
// User-interface thread only.
#include <functional>
#include <string>

#include "engine/playback_engine.h"
#include "platform/mpris_player.h"
#include "settings/settings.h"

namespace lumo {

class Playlist;
class PlayerFrame;

// What the desktop can ask the player to do, as the window's own commands
// do it. Each must be set.
struct PlayerCommands {
  std::function<void()> play;   // the play command (resumes a paused song)
  std::function<void()> pause;  // the pause command (toggles)
  std::function<void()> stop;
  std::function<void()> next;
  std::function<void()> previous;
  std::function<void()> raise;  // brings the window back, also from the tray
  std::function<void()> quit;
  // Adds a file (or a folder's songs) and plays it, as a later start of
  // the program with it does (a path in UTF-8).
  std::function<void(const std::string& path)> openFile;
  // Sets the volume setting (0..100) and the engine's volume.
  std::function<void(int volume)> setVolume;
  // Sets the play mode.
  std::function<void(PlayMode mode)> setPlayMode;
};

// How the play modes look on the bus: normal is no loop, list repeat loops
// the playlist, single repeat the track, shuffle is shuffle (and never
// ends, so it loops the playlist).
MprisLoop LoopOfPlayMode(PlayMode mode);
bool ShuffleOfPlayMode(PlayMode mode);
// The play mode for a loop status or shuffle switch asked for in `mode`.
PlayMode PlayModeForLoop(MprisLoop loop);
PlayMode PlayModeForShuffle(PlayMode mode, bool shuffle);

// "file:///a/b%20c.m4a" or "/a/b c.m4a" -> "/a/b c.m4a"; "" for anything
// that is not a local file.
std::string LocalPathOfUri(const std::string& uri);
// A path as a "file://" URI (absolute, percent-encoded).
std::string FileUriOf(const std::string& path);

// The tray icon's tooltip (UTF-8): the song as "title - artist" (the
// title alone without an artist tag; the list's name without a title tag)
// and the state on a second line ("正在播放", "已暂停"); "Lumo" and
// "已停止" while nothing plays.
std::string TrayToolTipText(MprisStatus status, const MprisMetadata& song);

// The tags the desktop shows, with what tells whether they are still the file's.
struct SongTags {
  std::string path;
  int64_t size = -1;
  int64_t modified = 0;
  std::string title, artist, album;
};

class DesktopPlayer : public MprisPlayer {
 public:
  // `playlist`: the player's, read for the current song and the count.
  // `settings`: the volume and the play mode shown, which the commands
  // change.
  DesktopPlayer(PlaybackEngine* engine, PlayerCommands commands, const Playlist& playlist,
                const Settings& settings)
      : engine_(engine), commands_(std::move(commands)), playlist_(playlist), settings_(settings) {}

  void Raise() override { commands_.raise(); }
  void Quit() override { commands_.quit(); }
  void PlayPause() override;
  void Play() override { commands_.play(); }
  void Pause() override;
  void Stop() override { commands_.stop(); }
  void Next() override;
  void Previous() override;
  void Seek(int64_t offsetMicros) override;
  void SetPosition(const std::string& trackId, int64_t positionMicros) override;
  bool OpenUri(const std::string& uri) override;
  void SetVolume(double volume) override;
  void SetLoopStatus(MprisLoop loop) override;
  void SetShuffle(bool shuffle) override;

  MprisStatus Status() const override;
  MprisMetadata Metadata() const override;
  int64_t PositionMicros() const override;
  double Volume() const override;
  MprisLoop LoopStatus() const override;
  bool Shuffle() const override;
  bool CanGoNext() const override;
  bool CanGoPrevious() const override;
  bool CanPlay() const override;
  bool CanSeek() const override;

 private:
  int64_t LengthMicros() const;
  std::string TrackId() const;
  // The song's title, artist and album tags: read again only when the path
  // or the file's size or modification time changed, since the desktop
  // asks for them several times a second while a song plays.
  const SongTags& TagsOf(const std::string& path) const;

  PlaybackEngine* engine_;
  PlayerCommands commands_;
  const Playlist& playlist_;
  const Settings& settings_;
  mutable SongTags tags_;
};

// Fills the commands the window's own buttons run (play, pause, stop,
// next, previous) with the frame's commands: `frame` gives the frame
// (nullptr once it is gone), `wake` runs after each.
void SetFrameTransportCommands(PlayerCommands& commands, std::function<PlayerFrame*()> frame,
                               std::function<void()> wake);

}  // namespace lumo
