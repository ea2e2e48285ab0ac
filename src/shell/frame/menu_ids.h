#pragma once
// Command ids: the popup menu's items (shared by the menu commands and the
// window's menu) and the commands only keys give. The frame's command
// table (frame_commands.cpp) maps each id to its handler; the key table
// (frame_keys.cpp) maps keys to ids.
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

// The commands of keys without a menu item.
namespace lumo::command {

constexpr int kPause = 41001;          // Space: pause or resume
constexpr int kPauseAtTarget = 41002;  // Enter: the same, at the seek bar's chosen place
constexpr int kToggleEqualizer = 41003, kRestoreWindow = 41004;
// Home and End; with Shift the selection runs from the anchor.
constexpr int kListFirst = 41005, kListLast = 41006, kListFirstExtend = 41007,
              kListLastExtend = 41008;
constexpr int kPitchDown = 41009, kPitchUp = 41010, kTempoDown = 41011, kTempoUp = 41012,
              kPitchTempoReset = 41013;
constexpr int kPlaySong = 41014, kStopSong = 41015, kPreviousSong = 41016, kNextSong = 41017;
// The lyrics 0.5 s earlier or later.
constexpr int kLyricsEarlier = 41018, kLyricsLater = 41019;
constexpr int kSelectAll = 41020, kToggleMute = 41021, kOpenFiles = 41022;
// The keys that repeat while held.
constexpr int kVolumeUp = 41030, kVolumeDown = 41031, kFocusUp = 41032, kFocusDown = 41033,
              kFocusUpExtend = 41034, kFocusDownExtend = 41035, kPageUp = 41036, kPageDown = 41037,
              kDeleteSelection = 41038;

}  // namespace lumo::command
