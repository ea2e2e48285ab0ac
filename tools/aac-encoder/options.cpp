/*
 * Turns the command line into an Options in one pass from left to right. ParseOptions takes a bare
 * argument as the input and hands a dashed one to TakeOption, which moves the shared index past
 * the option's value. The first wrong argument ends the pass with a message in `error`. The checks
 * that need the whole line, for a missing input or output, wait until the pass is over.
 */
#include "options.h"

#include <cstdlib>
#include <cstring>

namespace aac_encoder {

namespace {

bool ReadNumber(const char* text, int* value) {
  char* end = nullptr;
  long n = std::strtol(text, &end, 10);
  // The text must be a number to its last character: "96k" stops at the k and is refused, and so
  // is an empty text. A number too big for long comes back as LONG_MAX and fails the upper limit.
  if (end == text || *end != '\0' || n < 0 || n > 1000000) return false;
  *value = static_cast<int>(n);
  return true;
}

// The option `name` at argv[*i] with its value in argv[*i + 1].
bool TakeValue(int argc, char** argv, int* i, const char** value, std::string* error) {
  if (*i + 1 >= argc) {
    *error = std::string("option ") + argv[*i] + " needs a value";
    return false;
  }
  *value = argv[++*i];
  return true;
}

bool TakeOption(int argc, char** argv, int* i, Options* options, std::string* error) {
  const char* arg = argv[*i];
  const char* value = nullptr;
  bool profile = !std::strcmp(arg, "-p") || !std::strcmp(arg, "--profile");
  bool bitrate = !std::strcmp(arg, "-b") || !std::strcmp(arg, "--bitrate");
  bool output = !std::strcmp(arg, "-o");
  if (!profile && !bitrate && !output) {
    *error = std::string("unknown option ") + arg;
    return false;
  }
  if (!TakeValue(argc, argv, i, &value, error)) return false;
  if (output) {
    options->output = value;
    return true;
  }
  if (!ReadNumber(value, profile ? &options->profile : &options->bitrate)) {
    *error = std::string("invalid value for ") + arg + ": " + value;
    return false;
  }
  return true;
}

}  // namespace

bool ParseOptions(int argc, char** argv, Options* options, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // A lone "-" falls through to the input branch.
    if (arg[0] == '-' && arg[1] != '\0') {
      if (!TakeOption(argc, argv, &i, options, error)) return false;
    } else if (options->input.empty()) {
      options->input = arg;
    } else {
      *error = std::string("more than one input: ") + arg;
      return false;
    }
  }
  if (options->input.empty())
    *error = "no input file";
  else if (options->output.empty())
    *error = "no output file (-o)";
  // 64 becomes 64000, 10000 stays as it is, and 0 stays 0.
  if (options->bitrate > 0 && options->bitrate < 10000) options->bitrate *= 1000;
  // The result rests on `error` alone, so the caller must pass it in empty.
  return error->empty();
}

std::string Usage(const char* program) {
  return std::string("usage: ") + program +
         " [-p PROFILE] [-b BITRATE] INPUT.wav -o OUTPUT.m4a\n"
         "  -p  2: AAC LC, 5: HE-AAC, 29: HE-AAC v2 (default 2)\n"
         "  -b  bits per second (below 10000: kilobits per second)\n"
         "  INPUT \"-\" reads the WAV stream from standard input\n";
}

}  // namespace aac_encoder
