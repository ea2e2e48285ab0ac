// "Save to wav": a self-deleting PlaybackEngine runs the pipeline of the
// song into a WAV file on its own thread, with the effects that are on.
#include <system_error>
#include <vector>

#include "engine/playback_engine.h"

namespace lumo {

int PlaybackEngine::ExportWav(const std::string& path) {
  std::lock_guard<std::mutex> lock(controlMutex_);
  filePath_ = path;
  seekRequest = -1.0;
  // No sound device is needed.
  if (OpenSong() != 0) {
    ReleaseSong();
    return -1;
  }
  if (writeWav) {
    wavPath_ = WavPathFor(filePath_);
    wavFile_.Open(wavPath_, channels, sampleRate);  // without a file the song is still decoded
  }
  bufferBytes_ = BufferBytesFor(sampleRate, channels);  // the chunk size of the export loop
  PreparePipeline();
  try {
    streamThread_ = std::thread(&PlaybackEngine::ExportLoop, this);
  } catch (const std::system_error&) {
    ReleaseSong();
    return -1;
  }
  return 0;
}

// The export thread. It runs at normal priority: an export is background
// work and must not take the processor from playback.
void PlaybackEngine::ExportLoop() {
  {
    std::vector<uint8_t> chunk(bufferBytes_);
    while (Fill(chunk.data(), bufferBytes_) == bufferBytes_) {
    }
  }
  std::function<void(int)> finished = std::move(exportFinished_);
  {
    std::lock_guard<std::mutex> lock(controlMutex_);
    ReleaseSong();  // finishes the WAV file
    streamThread_.detach();
  }
  delete this;
  if (finished) finished(0);
}

void PlaybackEngine::StartWavExport(const std::string& path, std::function<void(int)> finished) {
  auto* engine = new PlaybackEngine();
  engine->ResetVolume();
  engine->writeWav = 1;
  engine->exportFinished_ = finished;
  if (engine->ExportWav(path) != 0) {
    delete engine;  // no thread exists to delete it
    if (finished) finished(-1);
  }
}

}  // namespace lumo
