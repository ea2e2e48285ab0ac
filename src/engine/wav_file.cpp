#include "engine/wav_file.h"

namespace lumo {

namespace {
void Put32(std::FILE* f, uint32_t v) {
  unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                        static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  std::fwrite(b, 1, 4, f);
}
void Put16(std::FILE* f, uint16_t v) {
  unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
  std::fwrite(b, 1, 2, f);
}
}  // namespace

bool WavFile::Open(const std::string& path, unsigned channels, unsigned sampleRate) {
  Finish();
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) return false;
  riffSize_ = 0;
  dataSize_ = 0;
  std::fwrite("RIFF", 1, 4, file_);
  Put32(file_, riffSize_);
  std::fwrite("WAVEfmt ", 1, 8, file_);
  Put32(file_, 18);
  Put16(file_, 1);
  Put16(file_, static_cast<uint16_t>(channels));
  Put32(file_, sampleRate);
  Put32(file_, sampleRate * channels * 2);
  Put16(file_, static_cast<uint16_t>(channels * 2));
  Put16(file_, 16);
  Put16(file_, 0);
  std::fwrite("data", 1, 4, file_);
  Put32(file_, dataSize_);
  riffSize_ = 38;
  return true;
}

void WavFile::Append(const void* data, uint32_t bytes) {
  if (!file_ || bytes == 0) return;
  std::fwrite(data, 1, bytes, file_);
  riffSize_ += bytes;
  dataSize_ += bytes;
}

void WavFile::Finish() {
  if (!file_) return;
  std::fseek(file_, 4, SEEK_SET);
  Put32(file_, riffSize_);
  std::fseek(file_, 42, SEEK_SET);
  Put32(file_, dataSize_);
  std::fseek(file_, 0, SEEK_END);
  std::fclose(file_);
  file_ = nullptr;
}

std::string WavPathFor(const std::string& songPath) {
  size_t slash = songPath.rfind('/');
  size_t dot = songPath.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    return songPath + ".wav";
  }
  return songPath.substr(0, dot + 1) + "wav";
}

}  // namespace lumo
