// Writes one kind of file over and over until it is killed, alternating
// between the two versions of versions.h: the song's title tag, a lyric
// file, or a "Save to wav" export of the song (each export removed before
// the next). Used by the kill tests.
// Usage: kill_write_loop tags SONG | lyric FILE | export SONG
#include <cstdio>
#include <future>
#include <string>

#include "engine/effect_values.h"
#include "engine/playback_engine.h"
#include "engine/wav_export.h"
#include "platform/code_page.h"
#include "tags/tag_record.h"
#include "text/lyric_store.h"
#include "write_loop/versions.h"

namespace {

using namespace lumo;

bool WriteTitle(const std::string& song, int version) {
  TagRecord record;
  record.title = test::TitleOf(version);
  return WriteTagFields(song, record, 1u) == 0;  // bit 0: the title
}

bool StoreLyric(const std::string& file, int version) {
  return StoreLyricText(test::LyricOf(version), file) == LyricStoreResult::kWritten;
}

bool ExportAndRemove(const std::string& song) {
  EffectValues effects;
  std::promise<WavExportReport> done;
  StartWavExport(effects, song, [&done](const WavExportReport& report) { done.set_value(report); });
  const WavExportReport report = done.get_future().get();
  return report.result == ExportResult::kDone && std::remove(report.path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string mode = argv[1], path = argv[2];
  SetAnsiCodePage(kCodePageUtf8);
  for (int version = 1;; ++version) {
    bool ok = false;
    if (mode == "tags") {
      ok = WriteTitle(path, version);
    } else if (mode == "lyric") {
      ok = StoreLyric(path, version);
    } else if (mode == "export") {
      ok = ExportAndRemove(path);
    }
    if (!ok) return 3;
  }
}
