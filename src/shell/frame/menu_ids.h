#pragma once
// Command ids of the popup menu's items, shared by the menu commands and
// the window's menu.
namespace lumo::menu {

constexpr int kEqualizerOn = 40003, kEqualizerOff = 40005;
constexpr int kModeNormal = 40006, kModeListRepeat = 40007, kModeShuffle = 40008,
              kModeSingleRepeat = 40009;
constexpr int kQuit = 40010, kDelete = 40011;
// The conversion quality items, one per entry of BitrateTable.
constexpr int kBitrateItems[5] = {40013, 40014, 40015, 40016, 40017};
constexpr int kMuteOff = 40020, kMuteOn = 40021;
constexpr int kPlay = 40023, kAlwaysOnTop = 40024;
constexpr int kOutputBesideSource = 40026, kOutputUserFolder = 40027;
constexpr int kSaveAsWav = 40028, kEditTags = 40029, kRemoveLyrics = 40030;
constexpr int kReplayGainOff = 40031, kReplayGainTrack = 40032, kReplayGainAlbum = 40033;
// What the list's rows show: the songs' tags or their file names.
constexpr int kListTitlesTags = 40050, kListTitlesFileName = 40051;
constexpr int kTextModeSimplified = 40061, kTextModeTraditional = 40062, kTextModeAuto = 40063;
// The lyric panel's translations shown; the online lyric search on.
constexpr int kLyricTranslations = 40070, kOnlineLyricSearch = 40071;

// The ReplayGain item of each mode 0 (off), 1 (track), 2 (album).
constexpr int kReplayGainItems[3] = {kReplayGainOff, kReplayGainTrack, kReplayGainAlbum};

// The play-mode item of each play mode 0..3.
constexpr int kPlayModeItems[4] = {kModeNormal, kModeListRepeat, kModeSingleRepeat, kModeShuffle};

}  // namespace lumo::menu
