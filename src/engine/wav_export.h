#pragma once
// "Save to wav": a WavExport runs the pipeline of one song (with the
// effects that are on) into a new WAV file beside it, on a thread of its
// own. While its thread runs it is on the list of running exports
// (wav_exports.h), so that the program's shut-down lets it finish or cuts
// it. StartWavExport makes one that the list keeps until it has ended.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/effect_values.h"
#include "engine/playback_pipeline.h"
#include "engine/wav_file.h"

namespace lumo {

class WavExport {
 public:
  using Finished = std::function<void(const WavExportReport& report)>;

  // `effects` must outlive the export. `dataLimit` caps the PCM bytes
  // written (the WAV format's limit; smaller in tests).
  WavExport(EffectValues& effects, std::string songPath, uint32_t dataLimit = kWavMaxDataBytes);
  // Cuts a running export (its partial file is removed) and waits for it.
  ~WavExport();
  WavExport(const WavExport&) = delete;
  WavExport& operator=(const WavExport&) = delete;

  // Lists the export, opens the song and a new WAV file beside it
  // (WavPathFor; a free numbered name when that one is taken: an export
  // never replaces a file) and starts the export thread. `finished`
  // (optional) is called on that thread once the file is final, before the
  // export leaves the list; or here, at once, when the export cannot start
  // (false).
  bool Start(Finished finished);
  // Asks a running export to stop; its thread removes the partial file.
  // Any thread.
  void Cut() { *cut_ = true; }
  // Waits until the export thread has ended. Not on that thread.
  void Wait();
  // The thread has done everything it does (true also after a refused start).
  bool Ended() const { return ended_.load(); }

 private:
  ExportResult Open();
  ExportResult Run();
  void RunThread();
  void End(const WavExportReport& report);

  std::string songPath_;
  uint32_t dataLimit_;
  PlaybackPipeline pipeline_;
  WavFile wavFile_;
  Finished finished_;
  std::shared_ptr<std::atomic<bool>> cut_ = std::make_shared<std::atomic<bool>>(false);
  uint64_t listed_ = 0;  // on the list of running exports
  std::atomic<bool> ended_{false};
  std::thread thread_;
};

// "Save to wav" in the player: a WavExport of `path` that the list of
// running exports keeps. `finished` as in WavExport::Start.
void StartWavExport(EffectValues& effects, const std::string& path, WavExport::Finished finished,
                    uint32_t dataLimit = kWavMaxDataBytes);
// The same, telling `finished` only the result.
void StartWavExport(EffectValues& effects, const std::string& path,
                    std::function<void(ExportResult result)> finished = nullptr,
                    uint32_t dataLimit = kWavMaxDataBytes);

}  // namespace lumo
