// find-lyrics: the player's lyric search from the command line.
#include <algorithm>
#include <cstdio>
#include <string>

#include "command.h"
#include "player_folder.h"
#include "lyrics/lyric_search.h"
#include "platform/file_system.h"
#include "settings/settings.h"

namespace lumo::tool {
namespace {

// A page's text on one output line: control bytes become spaces.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return text;
}

void PrintHits(const std::vector<LyricHit>& hits) {
  for (size_t i = 0; i < hits.size(); ++i) {
    std::printf("%zu\t%s\t%s\n", i + 1, OneLine(hits[i].artist).c_str(),
                OneLine(hits[i].title).c_str());
  }
  std::fflush(stdout);
}

// Searches the sources of the settings file for SONG and prints one line
// per hit: "NUMBER<TAB>ARTIST<TAB>TITLE" (UTF-8). With the lyrics service
// among the sources the whole chain runs as in the player: a record that
// fits the song is stored at once, and "source: NAME" on the error output
// names the source that gave the result. With --pick N it goes on
// as the player does when hit N (1-based) is clicked: downloads it and
// stores it as the song's lyric file, printing the file's path; --pick 0
// closes the list without a pick (the song is then marked as searched);
// a pick beyond the hits writes nothing.
// --settings-dir DIR reads DIR/Lumo.ini and stores into DIR/Lyrics instead
// of the player's own place. Status 1: no site configured, none reachable,
// nothing found, or the pick could not be downloaded or stored.
int RunFindLyrics(const Args& args) {
  std::string song, settingsDir;
  int pick = -1;
  for (size_t i = 0; i < args.size(); ++i) {
    if (!args.IsOption(i)) {
      if (!song.empty()) return Usage("find-lyrics");
      song = args[i];
    } else if (args[i] == "--pick" && i + 1 < args.size()) {
      try {
        pick = std::stoi(args[++i]);
      } catch (...) {
        return Usage("find-lyrics");
      }
      if (pick < 0) return Usage("find-lyrics");
    } else if (args[i] == "--settings-dir" && i + 1 < args.size()) {
      settingsDir = args[++i];
    } else {
      return Usage("find-lyrics");
    }
  }
  if (song.empty()) return Usage("find-lyrics");
  Settings settings;
  if (settingsDir.empty()) {
    LocateSettingsOf(settings, PlayerFolder());
  } else {
    LocateSettings(settings, settingsDir, "");
  }
  LoadSettings(settings);
  LyricSiteConfig config = LyricSiteConfigFromSettings(settings);
  if (!AnySiteConfigured(config)) {
    return Fail("no lyric site configured (LyricSources, LyricSiteA, LyricSiteB in " +
                    settings.iniPath + ")",
                1);
  }
  std::string name = LyricSongName(song);

  // Without --pick only the sites are listed when the lyrics service is
  // not among the sources; with it the whole chain runs.
  const bool serviceFirst = std::find(config.sources.begin(), config.sources.end(), "lrclib") !=
                                config.sources.end() &&
                            !config.lrclib.empty();
  if (pick < 0 && !serviceFirst) {
    LyricHits found = FindLyricHits(name, config);
    if (!found.answered) return Fail("no lyric site could be reached (see Error.log)", 1);
    PrintHits(found.hits);
    if (found.hits.empty()) return Fail("no lyrics found for " + name, 1);
    return 0;
  }

  MakeDirs(settings.lyricsDir);
  std::string target = settings.lyricsDir + "/" + name + ".lrc";
  size_t hitCount = 0;
  auto choose = [&](const std::vector<LyricHit>& hits) {
    PrintHits(hits);
    hitCount = hits.size();
    return pick - 1;  // -2 without --pick: nothing chosen
  };
  std::string source;
  LyricSearchOutcome outcome = RunLyricSearch(song, target, config, choose, nullptr, &source);
  if (!source.empty()) std::fprintf(stderr, "source: %s\n", source.c_str());
  switch (outcome) {
    case LyricSearchOutcome::kStored:
      std::printf("%s\n", target.c_str());
      return 0;
    case LyricSearchOutcome::kNothingChosen:
      // --pick 0 closed the list on purpose; anything else found nothing.
      if (pick != 0) return Fail("no lyrics found for " + name, 1);
      return 0;
    case LyricSearchOutcome::kNoSuchHit:
      return Fail("no hit " + std::to_string(pick), 1);
    case LyricSearchOutcome::kUnreachable:
      return Fail("no lyric site could be reached (see Error.log)", 1);
    case LyricSearchOutcome::kDownloadFailed:
      return Fail("the lyrics could not be downloaded (see Error.log)", 1);
    case LyricSearchOutcome::kWriteFailed:
      return Fail("cannot write " + target, 1);
    case LyricSearchOutcome::kCancelled:
      if (pick < 0 && hitCount > 0) {
        std::fprintf(stderr, "%zu hits: choose one with --pick N\n", hitCount);
        return 0;
      }
      break;
    case LyricSearchOutcome::kNotConfigured:
      break;
  }
  return Fail("no lyric site configured", 1);
}

ToolCommand findLyrics{"find-lyrics", "SONG [--pick N] [--settings-dir DIR]",
                       "search the lyric sites of the settings for SONG; --pick N stores hit N",
                       &RunFindLyrics};

}  // namespace
}  // namespace lumo::tool
