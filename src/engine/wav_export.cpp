// WavExport: the pipeline of a song into a WAV file on a thread of its own.
#include "engine/wav_export.h"

#include <system_error>
#include <vector>

#include "engine/playback_engine.h"
#include "engine/wav_exports.h"

namespace lumo {

WavExport::WavExport(EffectValues& effects, std::string songPath, uint32_t dataLimit)
    : songPath_(std::move(songPath)), dataLimit_(dataLimit), pipeline_(effects) {}

WavExport::~WavExport() {
  Cut();
  Wait();
}

void WavExport::Wait() {
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

// The song and the file; kDone when both are open. No sound device is needed.
ExportResult WavExport::Open() {
  auto song = std::make_unique<SongDecoder>();
  if (song->Open(songPath_) != 0) return ExportResult::kUnplayable;
  const StreamFormat& f = song->format();
  if (!wavFile_.OpenNew(WavPathFor(songPath_), f.channels, f.sampleRate, dataLimit_))
    return ExportResult::kWriteFailed;
  pipeline_.Start(std::move(song));
  return ExportResult::kDone;
}

bool WavExport::Start(Finished finished) {
  finished_ = std::move(finished);
  // Listed before its thread starts, so a shut-down never misses it.
  listed_ = ListWavExport(cut_);
  WavExportReport refusal;
  refusal.result = Open();
  if (refusal.result == ExportResult::kDone) {
    try {
      thread_ = std::thread(&WavExport::RunThread, this);
      return true;
    } catch (const std::system_error&) {
      wavFile_.Discard();
      refusal.result = ExportResult::kWriteFailed;
    }
  }
  refusal.error = wavFile_.error();
  End(refusal);
  return false;
}

// Runs the pipeline into the file chunk by chunk until the song ends, the
// file is full, a write fails or the export is cut. A file that is not
// complete is removed.
ExportResult WavExport::Run() {
  const uint32_t chunkBytes = BufferBytesFor(pipeline_.sampleRate(), pipeline_.channels());
  std::vector<uint8_t> chunk(chunkBytes);
  for (;;) {
    if (*cut_) {
      wavFile_.Discard();
      return ExportResult::kCut;
    }
    const uint32_t got = pipeline_.Fill(chunk.data(), chunkBytes);
    wavFile_.Append(chunk.data(), got);
    if (wavFile_.Failed()) {
      wavFile_.Discard();
      return ExportResult::kWriteFailed;
    }
    if (wavFile_.Full()) {
      return wavFile_.Finish() ? ExportResult::kLimitReached : ExportResult::kWriteFailed;
    }
    if (got != chunkBytes) break;
  }
  return wavFile_.Finish() ? ExportResult::kDone : ExportResult::kWriteFailed;
}

// The export thread. It runs at normal priority: an export is background
// work and must not take the processor from playback.
void WavExport::RunThread() {
  WavExportReport report;
  report.result = Run();
  if (report.result == ExportResult::kDone || report.result == ExportResult::kLimitReached) {
    report.path = wavFile_.path();
  } else if (report.result == ExportResult::kWriteFailed) {
    report.error = wavFile_.error();
  }
  End(report);
}

// The song let go, then `finished` told, then off the list; nothing of the
// export is touched after `ended_`.
void WavExport::End(const WavExportReport& report) {
  pipeline_.Release();
  wavFile_.Finish();
  Finished finished = std::move(finished_);
  if (finished) finished(report);
  UnlistWavExport(listed_);
  ended_ = true;
}

void StartWavExport(EffectValues& effects, const std::string& path, WavExport::Finished finished,
                    uint32_t dataLimit) {
  auto exporter = std::make_unique<WavExport>(effects, path, dataLimit);
  if (exporter->Start(std::move(finished))) KeepWavExport(std::move(exporter));
}

void StartWavExport(EffectValues& effects, const std::string& path,
                    std::function<void(ExportResult)> finished, uint32_t dataLimit) {
  WavExport::Finished report;
  if (finished) report = [finished](const WavExportReport& r) { finished(r.result); };
  StartWavExport(effects, path, std::move(report), dataLimit);
}

}  // namespace lumo
