/*
 * Turns a song's lyric file or tag into lines keyed by time and tracks which line is current while
 * the song plays. Load or LoadText fills `lines_` and resets the cursor; Advance then moves it
 * with the play position, which LyricPosition derives from the engine. NextMoment and LineTimeAt
 * measure from that cursor, so they answer for the last Advance. The word-fill functions keep no
 * state, while the search starter is one object shared by all timelines.
 */
#include "lyrics/lyric_timeline.h"

#include <algorithm>
#include <cstdio>

#include "engine/playback_engine.h"
#include "lyrics/lyric_encoding.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "tags/tag_record.h"

namespace lumo {

namespace {

LyricSearchStarter& SearchStarter() {
  static LyricSearchStarter starter;
  return starter;
}

std::string FileNameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool ReadLyricBytes(const std::string& path, std::string* bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  bytes->clear();
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes->append(buffer, n);
  // fread returns 0 both at the end and on an error, so only ferror tells them apart; after an
  // error `bytes` keeps the part already read.
  bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

void SetLyricSearchStarter(LyricSearchStarter starter) { SearchStarter() = std::move(starter); }

bool IsStoredLyricName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

std::string LyricFilePath(const std::string& lyricsDir, const std::string& songPath) {
  std::string name = FileNameOf(songPath);
  size_t dot = FindLastSeparator(name, '.');
  name = dot == std::string::npos ? name + ".lrc" : name.substr(0, dot + 1) + "lrc";
  return lyricsDir + "/" + name;
}

int32_t LyricPositionOf(int64_t currentSample, int sbr, unsigned sampleRate) {
  if (sampleRate == 0) return 0;
  // Counts blocks of 1024 samples, doubled with SBR: 100 blocks at 44100 Hz give 10240000 / 44100
  // = 232 centiseconds, or 464 with SBR.
  int64_t cs = currentSample * 1024 * (sbr == 1 ? 2 : 1) * 100 / static_cast<int64_t>(sampleRate);
  return cs > INT32_MAX ? INT32_MAX : static_cast<int32_t>(cs);
}

int32_t LyricPosition(const PlaybackEngine& engine) {
  return LyricPositionOf(engine.currentSample(), engine.sbr(), engine.sampleRate());
}

void LyricTimeline::LoadText(std::string_view text) {
  lines_.clear();
  ParseLrc(text, AnsiCodePage(), &lines_);
  ResetCursor();
}

void LyricTimeline::Load(const std::string& songPath, std::string* lyricFile, int lyricMode,
                         const std::string& lyricsDir) {
  lines_.clear();
  loadedFile_.clear();
  if (!IsStoredLyricName(*lyricFile)) lyricFile->clear();
  std::string path =
      !lyricFile->empty() ? lyricsDir + "/" + *lyricFile : LyricFilePath(lyricsDir, songPath);
  std::string bytes;
  // An empty file counts as not loaded, as one that cannot be read.
  if (ReadLyricBytes(path, &bytes) && !bytes.empty()) {
    // Drops the folder and its slash, so the caller gets a bare name that passes IsStoredLyricName
    // next time.
    if (lyricFile->empty()) *lyricFile = path.substr(lyricsDir.size() + 1);
    loadedFile_ = path;
    ParseLrc(DecodeLyricBytes(bytes, AnsiCodePage()), AnsiCodePage(), &lines_);
  } else if (!PathExists(path)) {
    // No file: lyrics with time tags in the song's own tags come first.
    std::string tagged;
    if (ReadLyricsTag(songPath, &tagged) == 0) {
      ParseLrc(DecodeLyricBytes(tagged, AnsiCodePage()), AnsiCodePage(), &lines_);
    }
    // Tag text that parsed to no lines counts as no lyrics here. In any other mode a stored name
    // whose file is gone stays as it was.
    if (lines_.empty() && lyricMode == 1) {
      if (SearchStarter()) SearchStarter()(songPath);
      lyricFile->clear();
    }
  }
  // Clearing the lines left the cursor on an erased entry, so it must be set again before anything
  // reads it.
  ResetCursor();
}

void LyricTimeline::ResetCursor() {
  cursor_ = lines_.begin();
  currentLineFade = 16;
  previousLineFade = 16;
}

int64_t LyricTimeline::NextMoment(int lyricLead) const {
  if (cursor_ == lines_.end()) return INT64_MAX;
  auto next = std::next(cursor_);
  if (next == lines_.end()) return INT64_MAX;
  return int64_t{next->first} - lyricLead;
}

int64_t LyricTimeline::NextMoment(int lyricLead, int32_t position) const {
  int64_t next = NextMoment(lyricLead);
  if (cursor_ == lines_.end() || cursor_->second.words.empty()) return next;
  const LyricLine& line = cursor_->second;
  if (position < line.words.front().time) return std::min<int64_t>(next, line.words.front().time);
  SungPart sung;
  SungPartAt(line, position, LineEndOf(lines_, cursor_), &sung);
  // Past the last word `wordStart` equals the text's size, which ends the fill steps and leaves
  // only the next line's time.
  return sung.wordStart < line.text.size() ? std::min(next, int64_t{position} + kFillStepCs) : next;
}

int64_t LineEndOf(const LyricLines& lines, LyricLines::const_iterator it) {
  auto next = std::next(it);
  return next == lines.end() ? INT64_MAX : next->first;
}

bool SungPartAt(const LyricLine& line, int32_t position, int64_t lineEnd, SungPart* sung) {
  const std::vector<LyricWord>& words = line.words;
  *sung = SungPart{};
  if (words.empty()) return false;
  if (position < words.front().time) return true;
  for (size_t i = 0; i < words.size(); ++i) {
    const bool last = i + 1 == words.size();
    // A last word at 500 with the next line at 560 ends at 560, not 600; at position 530 its part
    // is 30 / 60 = 0.5.
    int64_t end = last ? std::min<int64_t>(lineEnd, int64_t{words[i].time} + 100)
                       : words[i + 1].time;
    if (position >= end && !last) continue;
    sung->wordStart = words[i].start;
    sung->wordEnd = last ? line.text.size() : words[i + 1].start;
    if (position >= end) {
      sung->wordStart = sung->wordEnd;
    } else {
      // The position has reached this word's time and is below `end`, so the divisor is positive
      // even when words share a time.
      sung->part = static_cast<double>(position - words[i].time) /
                   static_cast<double>(end - words[i].time);
    }
    return true;
  }
  return true;
}

bool LyricTimeline::LineTimeAt(int offset, int32_t* time) const {
  if (cursor_ == lines_.end()) return false;
  auto it = cursor_;
  for (; offset < 0; ++offset) {
    if (it == lines_.begin()) return false;
    --it;
  }
  for (; offset > 0; --offset) {
    if (++it == lines_.end()) return false;
  }
  *time = it->first;
  return true;
}

void LyricTimeline::Advance(int32_t position, int lyricLead) {
  int64_t lead = int64_t{position} + lyricLead;
  if (lines_.empty()) return;
  while (cursor_ != lines_.begin() && cursor_->first > lead) --cursor_;
  if (cursor_ == lines_.end()) return;
  // With lines at 100, 200 and 300, position 190 and lead 20 give 210, so the cursor stops at 200.
  for (auto next = std::next(cursor_); next != lines_.end() && next->first <= lead;
       next = std::next(cursor_)) {
    cursor_ = next;
    currentLineFade = 16;
    previousLineFade = 16;
  }
}

}  // namespace lumo
