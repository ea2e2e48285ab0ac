// The settings file with a large playlist: start-up (load the file and the
// playlist, checking that each song exists) and exit (store the playlist
// and replace the file). Playlists of 100 and 10000 songs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "playlist/playlist.h"
#include "playlist/playlist_store.h"
#include "settings/settings.h"

namespace {

constexpr int kMaxSongs = 10000;

std::string SongName(int i) {
  return "Artist " + std::to_string(i % 97) + " - Song " + std::to_string(i) + ".m4a";
}

// A folder of empty song files, removed at exit.
struct SongFolder {
  SongFolder() {
    // A folder of this run's own: runs of other builds may go on beside it.
    std::string name =
        std::filesystem::temp_directory_path().string() + "/lumo-bench-settings-XXXXXX";
    if (mkdtemp(name.data()) == nullptr) std::abort();
    path = name;
    for (int i = 0; i < kMaxSongs; ++i) std::ofstream(path + "/" + SongName(i));
  }
  ~SongFolder() { std::filesystem::remove_all(path); }
  std::string path;
};

const std::string& Folder() {
  static SongFolder folder;
  return folder.path;
}

// A settings file with `count` entries, each naming its own song; the
// playlist holds them, `settings` are placed in the folder.
void WriteSettings(lumo::Settings& settings, lumo::Playlist& playlist, int count) {
  lumo::LocateSettings(settings, Folder(), "");
  playlist.Clear();
  for (int i = 0; i < count; ++i) {
    playlist.AddEntry(Folder() + "/" + SongName(i), SongName(i), "");
  }
  lumo::SaveSettings(settings, playlist);
}

void BM_StartUp(benchmark::State& state) {
  lumo::Settings settings;
  lumo::Playlist playlist;
  WriteSettings(settings, playlist, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    playlist.Clear();
    lumo::LoadSettings(settings);
    lumo::LoadPlaylist(playlist, settings.theIni);
    benchmark::DoNotOptimize(playlist.Count());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["entries"] = playlist.Count();
}
BENCHMARK(BM_StartUp)->Arg(100)->Arg(kMaxSongs)->Unit(benchmark::kMillisecond);

void BM_Exit(benchmark::State& state) {
  lumo::Settings settings;
  lumo::Playlist playlist;
  WriteSettings(settings, playlist, static_cast<int>(state.range(0)));
  for (auto _ : state) lumo::SaveSettings(settings, playlist);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Exit)->Arg(100)->Arg(kMaxSongs)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
