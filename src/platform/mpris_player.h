#pragma once
// The player as the desktop's media controls see it (MPRIS 2 on the
// session bus; platform/qt/mpris_service.h publishes it). The shell
// implements this interface over its own player commands and state.
//
// Every member is called on the user-interface thread, from the event
// loop, and must not block.
#include <cstdint>
#include <string>
#include <vector>

namespace lumo {

enum class MprisStatus { kPlaying, kPaused, kStopped };
enum class MprisLoop { kNone, kTrack, kPlaylist };

// The current song; texts are UTF-8. An empty trackId means no song.
struct MprisMetadata {
  std::string trackId;  // a D-Bus object path, e.g. "/org/lumo/track/3"
  int64_t lengthMicros = 0;
  std::string title;
  std::string artist;
  std::string album;
  std::string url;  // "file://..." (percent-encoded)

  bool operator==(const MprisMetadata&) const = default;
};

class MprisPlayer {
 public:
  virtual ~MprisPlayer() = default;

  // org.mpris.MediaPlayer2
  virtual void Raise() = 0;  // shows the window, also from the tray
  virtual void Quit() = 0;   // ends the program as its own quit command does

  // org.mpris.MediaPlayer2.Player: the player's own commands.
  virtual void PlayPause() = 0;
  virtual void Play() = 0;
  virtual void Pause() = 0;  // nothing unless playing
  virtual void Stop() = 0;
  virtual void Next() = 0;
  virtual void Previous() = 0;
  // Moves the position by `offsetMicros` (negative: back); a target beyond
  // the end acts as Next.
  virtual void Seek(int64_t offsetMicros) = 0;
  // Jumps to `positionMicros` of the song `trackId` (ignored when that is
  // not the current song or the position is outside it).
  virtual void SetPosition(const std::string& trackId, int64_t positionMicros) = 0;
  // Adds a local file ("file://" URI or path) as a dropped file is added;
  // false when it is not one.
  virtual bool OpenUri(const std::string& uri) = 0;
  virtual void SetVolume(double volume) = 0;  // 0..1, clamped by the player
  virtual void SetLoopStatus(MprisLoop loop) = 0;
  virtual void SetShuffle(bool shuffle) = 0;

  // State.
  virtual MprisStatus Status() const = 0;
  virtual MprisMetadata Metadata() const = 0;
  virtual int64_t PositionMicros() const = 0;
  virtual double Volume() const = 0;
  virtual MprisLoop LoopStatus() const = 0;
  virtual bool Shuffle() const = 0;
  virtual bool CanGoNext() const = 0;
  virtual bool CanGoPrevious() const = 0;
  virtual bool CanPlay() const = 0;
  virtual bool CanSeek() const = 0;
};

// Fixed facts about the program for the bus.
struct MprisIdentity {
  std::string busSuffix = "lumo";     // org.mpris.MediaPlayer2.<busSuffix>
  std::string identity = "Lumo";      // the name shown to the user
  std::string desktopEntry = "lumo";  // the desktop entry's name without ".desktop"
  std::vector<std::string> mimeTypes;
};

// The MIME types of the files the player takes: M4A songs, and everything
// the converter turns into them. The desktop entry lists the same.
const std::vector<std::string>& PlayerMimeTypes();

}  // namespace lumo
