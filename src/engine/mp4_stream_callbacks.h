#pragma once
// The byte source of the MP4 reader: a small record of callbacks that the
// caller supplies and owns, so the reader never touches a file itself.
#include <cstdint>

namespace lumo {

struct Mp4StreamCallbacks {
  // Reads up to `length` bytes at the current position; returns the count read.
  uint32_t (*read)(void* userData, void* buffer, uint32_t length) = nullptr;
  // Never called by the reader.
  void (*write)() = nullptr;
  // Moves to an absolute position; the reader ignores the result.
  int (*seek)(void* userData, uint64_t position) = nullptr;
  // Never called by the reader.
  void (*truncate)() = nullptr;
  void* userData = nullptr;
};

class InputFile;
// Callbacks over an open InputFile (64-bit positions).
Mp4StreamCallbacks FileStreamCallbacks(InputFile* file);

}  // namespace lumo
