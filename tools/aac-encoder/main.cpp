// An AAC encoder over FDK-AAC for Lumo's converter where no other is to
// be had (Windows, shipped beside lumo.exe as fdkaac.exe): it takes the
// converter's command line, `-p PROFILE -b BITRATE IN -o OUT` with IN "-"
// for the WAV stream on standard input, prints its progress as "[ N%]"
// lines, and writes an M4A whose iTunSMPB comment records the encoder's
// delay and padding.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "aac_encode.h"
#include "options.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "ERROR: %s\n", message.c_str());
  return 1;
}

// Closes the input file, not standard input.
struct InputFile {
  std::FILE* file = nullptr;
  ~InputFile() {
    if (file != nullptr && file != stdin) std::fclose(file);
  }
};

}  // namespace

int main(int argc, char** argv) {
  aac_encoder::Options options;
  std::string error;
  if (!aac_encoder::ParseOptions(argc, argv, &options, &error)) {
    std::fputs(aac_encoder::Usage(argv[0]).c_str(), stderr);
    return Fail(error);
  }
  InputFile input;
  input.file = options.input == "-" ? stdin : std::fopen(options.input.c_str(), "rb");
  if (input.file == nullptr) return Fail(options.input + ": " + std::strerror(errno));
  aac_encoder::WavReader wav(input.file);
  if (!wav.ReadHeader(&error)) return Fail(options.input + ": " + error);
  aac_encoder::M4aWriter m4a;
  if (!m4a.Open(options.output, &error)) return Fail(error);
  if (!aac_encoder::EncodeWav(options, wav, m4a, &error)) {
    m4a.Discard();
    return Fail(error);
  }
  return 0;
}
