// "Save to wav": a self-deleting PlaybackEngine runs the pipeline of the
// song into a WAV file on its own thread, with the effects that are on.
#include <system_error>
#include <vector>

#include "engine/playback_engine.h"
#include "engine/wav_exports.h"

namespace lumo {

int PlaybackEngine::ExportWav(const std::string& path) {
  std::lock_guard<std::mutex> lock(controlMutex_);
  {
    std::lock_guard<std::mutex> pathLock(pathMutex_);
    filePath_ = path;
  }
  seekRequest_ = -1.0;
  // No sound device is needed.
  std::string reason;
  if (OpenSong(&reason) != 0) {
    ReleaseSong();
    exportResult_ = ExportResult::kUnplayable;
    return -1;
  }
  if (writeWav_) {
    if (!wavFile_.OpenNew(WavPathFor(path), channels_, sampleRate_, wavDataLimit_)) {
      ReleaseSong();
      exportResult_ = ExportResult::kWriteFailed;
      return -1;
    }
  }
  bufferBytes_ = BufferBytesFor(sampleRate_, channels_);  // the chunk size of the export loop
  PreparePipeline();
  try {
    streamThread_ = std::thread(&PlaybackEngine::ExportLoop, this);
  } catch (const std::system_error&) {
    wavFile_.Discard();
    ReleaseSong();
    exportResult_ = ExportResult::kWriteFailed;
    return -1;
  }
  return 0;
}

// Runs the pipeline into the file chunk by chunk until the song ends, the
// file is full, a write fails or the export is cut. A file that is not
// complete is removed.
ExportResult PlaybackEngine::RunExport() {
  std::vector<uint8_t> chunk(bufferBytes_);
  for (;;) {
    if (*cutExport_) {
      wavFile_.Discard();
      return ExportResult::kCut;
    }
    const uint32_t got = Fill(chunk.data(), bufferBytes_);
    if (!writeWav_) {
      if (got != bufferBytes_) return ExportResult::kDone;
      continue;
    }
    if (wavFile_.Failed()) {
      wavFile_.Discard();
      return ExportResult::kWriteFailed;
    }
    if (wavFile_.Full()) {
      return wavFile_.Finish() ? ExportResult::kLimitReached : ExportResult::kWriteFailed;
    }
    if (got != bufferBytes_) break;
  }
  return wavFile_.Finish() ? ExportResult::kDone : ExportResult::kWriteFailed;
}

// The export thread. It runs at normal priority: an export is background
// work and must not take the processor from playback.
void PlaybackEngine::ExportLoop() {
  WavExportReport report;
  report.result = RunExport();
  if (report.result == ExportResult::kDone || report.result == ExportResult::kLimitReached) {
    report.path = wavFile_.path();
  } else if (report.result == ExportResult::kWriteFailed) {
    report.error = wavFile_.error();
  }
  std::function<void(const WavExportReport&)> finished = std::move(exportFinished_);
  const uint64_t listed = exportId_;
  {
    std::lock_guard<std::mutex> lock(controlMutex_);
    ReleaseSong();
    streamThread_.detach();
  }
  delete this;
  if (finished) finished(report);
  UnlistWavExport(listed);
}

void PlaybackEngine::StartWavExport(EffectValues& effects, const std::string& path,
                                    std::function<void(ExportResult)> finished,
                                    uint32_t dataLimit) {
  std::function<void(const WavExportReport&)> report;
  if (finished) report = [finished](const WavExportReport& r) { finished(r.result); };
  StartWavExport(effects, path, std::move(report), dataLimit);
}

void PlaybackEngine::StartWavExport(EffectValues& effects, const std::string& path,
                                    std::function<void(const WavExportReport&)> finished,
                                    uint32_t dataLimit) {
  auto* engine = new PlaybackEngine(effects);
  engine->ResetVolume();
  engine->writeWav_ = 1;
  engine->wavDataLimit_ = dataLimit;
  engine->exportFinished_ = finished;
  // Listed before its thread starts, so a shut-down never misses it.
  engine->exportId_ = ListWavExport(engine->cutExport_);
  const uint64_t listed = engine->exportId_;
  if (engine->ExportWav(path) != 0) {
    WavExportReport report;
    report.result = engine->exportResult_;
    report.error = engine->wavFile_.error();
    delete engine;  // no thread exists to delete it
    if (finished) finished(report);
    UnlistWavExport(listed);
  }
}

}  // namespace lumo
