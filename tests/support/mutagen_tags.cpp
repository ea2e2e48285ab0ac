/*
 * Runs a short Python script on the file, which prints the first value of each text item as name,
 * tab, value, newline, and splits that output into a map.
 */
#include "support/mutagen_tags.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace lumo::test {

std::map<std::string, std::string> MutagenTags(const std::string& path) {
  auto r = Run({"/usr/bin/python3", "-c",
                "import sys, mutagen.mp4 as m\n"
                "for k, v in (m.MP4(sys.argv[1]).tags or {}).items():\n"
                "  if isinstance(v[0], str): sys.stdout.buffer.write((k + '\\t' + v[0] + "
                "'\\n').encode())\n",
                path});
  // A failed run is recorded without stopping, and whatever was printed is still parsed.
  EXPECT_EQ(r.status, 0) << r.err;
  std::map<std::string, std::string> tags;
  size_t pos = 0;
  while (pos < r.out.size()) {
    size_t end = r.out.find('\n', pos), tab = r.out.find('\t', pos);
    tags[r.out.substr(pos, tab - pos)] = r.out.substr(tab + 1, end - tab - 1);
    pos = end + 1;
  }
  return tags;
}

}  // namespace lumo::test
