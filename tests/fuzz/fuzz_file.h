#pragma once
// A file in the temporary folder that a fuzz target writes each input to,
// named after the target and the process; removed when the fuzzer ends.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace lumo::fuzz {

struct FuzzFile {
  explicit FuzzFile(const std::string& name)
      : path((std::filesystem::temp_directory_path() /
              ("lumo-fuzz-" + name + "-" + std::to_string(getpid()) + ".m4a"))
                 .string()) {}
  ~FuzzFile() { std::remove(path.c_str()); }
  // Replaces the file's bytes; false when it cannot be written.
  bool Write(const uint8_t* data, size_t size) const {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
  }
  const std::string path;
};

}  // namespace lumo::fuzz
