// A small player for the MPRIS tests: the real engine, playlist and
// settings behind the desktop interface, published on the session bus,
// without a window. Usage: mpris-test-player SONG... (plays nothing until
// asked). Prints "ready <bus name>" once it is on the bus; "raise" and the
// play mode / volume it is given as they change; ends on Quit.
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

#include "engine/engine_events.h"
#include "engine/playback_engine.h"
#include "engine/sound_output.h"
#include "platform/code_page.h"
#include "platform/qt/mpris_service.h"
#include "playlist/playlist.h"
#include "settings/settings.h"
#include "shell/frame/desktop_player.h"
#include "shell/wiring/wiring.h"

namespace {

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace lumo;
  QCoreApplication app(argc, argv);
  EngineEventQueue queue;
  if (SoundStartup(SoundConfig{}) != 0) {
    Say("no sound device");
    return 1;
  }
  Playlist playlist;
  for (int i = 1; i < argc; ++i) AddFileToPlaylist(playlist, argv[i]);
  playlist.currentSongNo = 1;
  Settings settings;
  EffectValues effects;
  PlaybackEngine engine(effects, SoundDevice(), queue.Handler());
  engine.SetVolume(effects.masterVolume, settings.volume);

  auto startSong = [&engine, &playlist] {
    const std::string* path = playlist.PathOf(playlist.currentSongNo);
    if (path == nullptr) return;
    engine.Stop();
    engine.Play(*path);
  };
  PlayerCommands commands;
  commands.play = [&] {
    if (engine.IsPaused()) {
      engine.TogglePause();
    } else if (!engine.IsOpen() && playlist.Count() > 0) {
      if (playlist.currentSongNo == 0) playlist.currentSongNo = 1;
      startSong();
    }
  };
  commands.pause = [&] { engine.TogglePause(); };
  commands.stop = [&] { engine.Stop(); };
  commands.next = [&] {
    playlist.currentSongNo = NextSongNo(playlist, settings.playMode);
    startSong();
  };
  commands.previous = [&] {
    playlist.currentSongNo = PreviousSongNo(playlist, settings.playMode);
    startSong();
  };
  commands.raise = [] { Say("raise"); };
  commands.quit = [&app] { app.quit(); };
  commands.openFile = [&playlist, &settings](const std::string& path) {
    AddIncomingFile(playlist, settings, path);
    Say("added " + path + " count " + std::to_string(playlist.Count()));
  };
  commands.setVolume = [&engine, &settings](int level) {
    settings.volume = level;
    engine.SetVolume(engine.effects().masterVolume, settings.volume);
    Say("volume " + std::to_string(settings.volume));
  };
  commands.setPlayMode = [&settings](PlayMode mode) {
    settings.playMode = mode;
    Say("mode " + std::to_string(static_cast<int>(settings.playMode)));
  };
  DesktopPlayer player(&engine, commands, playlist, settings);
  MprisIdentity identity;
  identity.mimeTypes = PlayerMimeTypes();
  std::unique_ptr<MprisService> service = MprisService::Start(&player, identity);
  if (!service) {
    Say("no session bus");
    return 1;
  }

  // The end of a song starts the next one by the play mode.
  QTimer messages;
  QObject::connect(&messages, &QTimer::timeout, [&] {
    EngineEvent event;
    while (queue.Take(&event, std::chrono::milliseconds(0))) {
      if (event != EngineEvent::kSongEnded) continue;
      playlist.currentSongNo = SongNoAfterEnd(playlist, settings.playMode);
      if (playlist.currentSongNo > 0) startSong();
      service->NotifyChanged();
    }
  });
  messages.start(50);
  Say("ready " + service->BusName());
  int status = app.exec();
  service.reset();
  engine.Stop();
  SoundShutdown();
  return status;
}
