#pragma once
// MPRIS 2 on the session bus: publishes an MprisPlayer as
// org.mpris.MediaPlayer2.<busSuffix> at /org/mpris/MediaPlayer2 with the
// interfaces org.mpris.MediaPlayer2 and org.mpris.MediaPlayer2.Player, and
// tells the bus (PropertiesChanged) whenever a property changes.
//
// Changes the player makes through the bus are announced at once; while a
// song plays the service also looks at the player four times a second, so
// a song that ends by itself or a change made in the window is seen without
// the shell's help. The shell may call NotifyChanged after its own commands
// to announce them without that delay.
//
// User-interface thread only; needs a running Qt event loop.
#include <memory>

#include "platform/mpris_player.h"

namespace lumo {

class MprisService {
 public:
  // Registers `player` (which must outlive the service) on the session bus;
  // null when there is no bus. When the name is taken (a second player)
  // the name gets ".instance<pid>" added, as MPRIS allows.
  static std::unique_ptr<MprisService> Start(MprisPlayer* player, const MprisIdentity& identity);
  ~MprisService();
  MprisService(const MprisService&) = delete;
  MprisService& operator=(const MprisService&) = delete;

  // Announces every property whose value differs from what the bus last
  // heard.
  void NotifyChanged();
  // Announces a jump of the position (a seek made in the window).
  void NotifySeeked();
  // The bus name taken.
  std::string BusName() const;

  struct Impl;

 private:
  explicit MprisService(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace lumo
