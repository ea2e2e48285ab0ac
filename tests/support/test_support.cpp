/*
 * Finds the test material through environment variables with built-in fallbacks, reads and writes
 * whole files, and measures decoded audio against a reference. Paths are kept as strings and pass
 * through FsPath and PathString, which each system defines for itself, whenever std::filesystem
 * needs them. FfmpegDecode and WavSamples both end in ToSamples, and the interleaved samples they
 * return are the form BestAlignedSnr takes. No function keeps state between calls, so their order
 * is free.
 */
#include "support/test_support.h"

// The helpers the systems share; what each does its own way (processes,
// temporary folders, locked folders, small disks, file times, the forms
// of a path) is in test_support_posix.cpp and test_support_win32.cpp.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/new_files.h"

namespace lumo::test {

namespace {
// A variable that is set but empty counts as unset.
std::string Env(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}
}  // namespace

std::string TestData(const std::string& name) {
  std::string dir = Env("LUMO_TESTDATA", LUMO_TESTDATA_DIR);
  return name.empty() ? dir : dir + "/" + name;
}

std::string ToolPath() { return Env("LUMO_TOOL", LUMO_TOOL_PATH); }
std::string SourceDir() { return Env("LUMO_SOURCE", LUMO_SOURCE_DIR); }

// A non-empty LUMO_PEER_DATA replaces the search instead of adding to it: if it names no folder,
// the result is "" even when a shared folder lies beside the tree.
std::string PeerDataDir() {
  namespace fs = std::filesystem;
  std::vector<fs::path> candidates;
  if (const char* v = std::getenv("LUMO_PEER_DATA"); v && *v) {
    candidates.push_back(FsPath(v));
  } else {
    // "shared/peer-data" beside the source tree or one of its parents
    // (the tree may be a worktree a few folders down).
    fs::path dir = fs::absolute(FsPath(SourceDir()));
    // For a tree at /a/b/c/src this tries /a/b/c, /a/b, /a and / in that order, nearest first. The
    // count ends the walk, because a root folder is its own parent.
    for (int up = 0; up < 4 && dir.has_parent_path(); ++up, dir = dir.parent_path()) {
      candidates.push_back(dir.parent_path() / "shared" / "peer-data");
    }
  }
  std::error_code ec;
  for (const fs::path& root : candidates) {
    if (fs::is_directory(root, ec)) return PathString(root);
  }
  return "";
}

std::vector<std::string> PeerDataFiles() {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  std::string root = PeerDataDir();
  std::error_code ec;
  if (!root.empty()) {
    for (const auto& entry : fs::recursive_directory_iterator(FsPath(root), ec)) {
      if (entry.is_regular_file(ec)) files.push_back(PathString(entry.path()));
    }
  }
  // Directory iteration has no defined order; sorting makes runs comparable.
  std::sort(files.begin(), files.end());
  return files;
}



std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  // Unlike TemporaryFiles, this throws when the folder cannot be opened.
  for (const auto& entry : std::filesystem::directory_iterator(FsPath(folder))) {
    names.push_back(PathString(entry.path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A file that cannot be opened reads as "", just like an empty one.
std::string ReadFile(const std::string& path) {
  std::ifstream f(FsPath(path), std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(FsPath(path), std::ios::binary);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& path) { return std::filesystem::exists(FsPath(path)); }

namespace {
// An odd last byte is dropped: 5 bytes give 2 samples. The bytes are taken in the host's order.
std::vector<int16_t> ToSamples(const std::string& bytes) {
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}
}  // namespace

// With `channels` 0 the file's own channel count is kept. The exit status is not looked at, so a
// failed decode shows up as few or no samples.
std::vector<int16_t> FfmpegDecode(const std::string& path, int channels) {
  std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-i", path, "-f", "s16le"};
  if (channels > 0) {
    argv.push_back("-ac");
    argv.push_back(std::to_string(channels));
  }
  argv.push_back("-");
  return ToSamples(Run(argv).out);
}

std::vector<int16_t> WavSamples(const std::string& path) {
  std::string bytes = ReadFile(path);
  // The chunks start after the 12 bytes of "RIFF", size and "WAVE".
  size_t pos = 12;
  while (pos + 8 <= bytes.size()) {
    uint32_t size;
    std::memcpy(&size, bytes.data() + pos + 4, 4);
    if (bytes.compare(pos, 4, "data") == 0) {
      // A header may claim more than the file holds; the size is cut to the bytes present.
      size_t n = std::min<size_t>(size, bytes.size() - pos - 8);
      return ToSamples(bytes.substr(pos + 8, n));
    }
    // Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14.
    pos += 8 + size + (size & 1);
  }
  return {};
}

namespace {
// SNR over reference frames [begin, end) with test shifted by `shift`.
double SnrAt(const std::vector<int16_t>& reference, const std::vector<int16_t>& test, int channels,
             long shift, size_t begin, size_t end) {
  double signal = 0, noise = 0;
  size_t testFrames = test.size() / channels;
  for (size_t f = begin; f < end; ++f) {
    long t = static_cast<long>(f) + shift;
    // A frame without a counterpart counts neither as signal nor as noise.
    if (t < 0 || static_cast<size_t>(t) >= testFrames) continue;
    for (int c = 0; c < channels; ++c) {
      double r = reference[f * channels + c], x = test[t * channels + c];
      signal += r * r;
      noise += (r - x) * (r - x);
    }
  }
  if (signal <= 0) return -1e9;
  // Equal samples would divide by zero, so they score a fixed 200 dB. A signal of 10000 against a
  // noise of 1 gives 40 dB.
  return noise <= 0 ? 200.0 : 10 * std::log10(signal / noise);
}
}  // namespace

double BestAlignedSnr(const std::vector<int16_t>& reference, const std::vector<int16_t>& test,
                      int channels, int maxShift, int* aligned) {
  // Find the shift on a window in the middle, then measure the whole signal.
  size_t refFrames = reference.size() / channels;
  // With 100000 reference frames the window is 16384 long and starts at 50000 - 8192 = 41808.
  size_t window = std::min<size_t>(16384, refFrames / 2);
  size_t begin = refFrames / 2 - window / 2;
  double best = -1e9;
  int bestShift = 0;
  for (int shift = -maxShift; shift <= maxShift; ++shift) {
    double snr = SnrAt(reference, test, channels, shift, begin, begin + window);
    // If no shift beats the floor, as with silence, the shift stays 0.
    if (snr > best) {
      best = snr;
      bestShift = shift;
    }
  }
  if (aligned) *aligned = bestShift;
  // Leave out the edges, where one side has no counterpart.
  size_t edge = static_cast<size_t>(maxShift);
  // With 1000 frames and a maxShift of 600 the trimmed range would run from 600 to 400, so the
  // window's result stands.
  if (refFrames <= 2 * edge) return best;
  return SnrAt(reference, test, channels, bestShift, edge, refFrames - edge);
}

std::vector<std::pair<std::string, uintmax_t>> TemporaryFiles(const std::string& folder) {
  std::vector<std::pair<std::string, uintmax_t>> found;
  std::error_code error;
  for (const auto& e : std::filesystem::directory_iterator(FsPath(folder), error)) {
    const std::string name = PathString(e.path().filename());
    if (!IsTemporaryFileName(name)) continue;
    std::error_code sizeError;
    const uintmax_t size = std::filesystem::file_size(e.path(), sizeError);
    // A file may vanish between being listed and being measured; it is then left out.
    if (!sizeError) found.emplace_back(name, size);
  }
  return found;
}

}  // namespace lumo::test
