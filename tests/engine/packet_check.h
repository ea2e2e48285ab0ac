#pragma once
// Checks a song's sample table against ffprobe's packet list.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "engine/song_file.h"
#include "support/test_support.h"

namespace lumo::test {

// ffprobe's (size, pos) of every packet of the first audio stream, in order.
inline std::vector<std::pair<uint64_t, uint64_t>> FfprobePackets(const std::string& path) {
  auto probe = Run({"ffprobe", "-v", "error", "-ignore_editlist", "1", "-select_streams", "a:0",
                    "-show_entries", "packet=pos,size", "-of", "csv=p=0", path});
  std::vector<std::pair<uint64_t, uint64_t>> packets;
  std::istringstream lines(probe.out);
  std::string line;
  while (std::getline(lines, line)) {
    unsigned long long size = 0, pos = 0;
    if (std::sscanf(line.c_str(), "%llu,%llu", &size, &pos) == 2) packets.emplace_back(size, pos);
  }
  return packets;
}

// How many of the song's samples (of its audio track) differ from
// ffprobe's packets; a different count counts as a difference too.
inline int TableDifferences(const std::string& path, std::string* first = nullptr) {
  auto packets = FfprobePackets(path);
  SongFile song;
  if (song.Open(path) != 0) return -1;
  int track = song.AudioTrack();
  Mp4AudioReader* reader = song.reader();
  int differences = 0;
  uint32_t count = track < 0 ? 0 : reader->SampleCount(track);
  if (count != packets.size()) {
    ++differences;
    if (first)
      *first = "count " + std::to_string(count) + " against " + std::to_string(packets.size());
  }
  for (uint32_t n = 0; n < count && n < packets.size(); ++n) {
    if (reader->SampleSize(track, n) != packets[n].first ||
        reader->SampleOffset(track, n) != packets[n].second) {
      if (differences == 0 && first) *first = "sample " + std::to_string(n);
      ++differences;
    }
  }
  return differences;
}

}  // namespace lumo::test
