#pragma once
// The encoder's command line: `-p PROFILE -b BITRATE IN -o OUT`, IN "-"
// for standard input.
#include <string>

namespace aac_encoder {

struct Options {
  int profile = 2;  // the MPEG-4 audio object type: 2 LC, 5 HE, 29 HE v2
  int bitrate = 0;  // bits per second (below 10000: kilobits); 0 picks one
  std::string input;
  std::string output;
};

// False with `error` set when the command line is wrong.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error);
// The help text, with the program's name.
std::string Usage(const char* program);

}  // namespace aac_encoder
