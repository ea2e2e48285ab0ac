// Scraping a 1 MB search page of each lyrics site (goal: below 5 ms each).
// The pages are like the sites' own: rows of song and artist links among
// markup and text, every tenth song's title beginning with the search
// word. A third page holds nothing but song links without an artist after
// them, the worst case of the pairing rule.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "lyrics/lyric_sites.h"

namespace {

constexpr size_t kPageBytes = 1 << 20;
const std::string kBase = "https://lyrics-a.example:8443";
const std::string kWord = "晴天";

std::string MakePage(bool siteA) {
  std::string page = "<html><head><title>search</title></head><body><table>\n";
  for (int i = 0; page.size() < kPageBytes; ++i) {
    std::string id = std::to_string(100000 + i);
    std::string title = (i % 10 == 0 ? kWord + " (live " : "Sunny day ") + id + ")";
    std::string filler = "<td class=\"meta\">03:4" + std::to_string(i % 10) +
                         " &middot; 320 kbps &middot; played " + id + " times</td>";
    if (siteA) {
      page += "<tr><td><a href=\"" + kBase + "/song/" + id + "\">" + title +
              "</a></td><td><a href=\"" + kBase + "/singer/" + id + "\">周杰伦</a></td>" + filler +
              "</tr>\n";
    } else {
      page += "<tr><td><a href=\"/lyrics/" + id + "/sunny-day\">" + title +
              "</a></td><td><a href=\"/artist/" + id + "/jay\">周杰伦</a></td>" + filler +
              "</tr>\n";
    }
  }
  return page + "</table></body></html>\n";
}

std::string MakeSongsOnlyPage() {
  std::string page;
  while (page.size() < kPageBytes) page += kBase + "/song/1\">" + kWord + "</a>";
  return page;
}

void BM_ParseSiteA(benchmark::State& state) {
  static const std::string page = MakePage(true);
  size_t hits = 0;
  for (auto _ : state) {
    std::vector<lumo::LyricHit> found;
    lumo::ParseSiteA(kWord, page, kBase, &found);
    hits = found.size();
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["hits"] = static_cast<double>(hits);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

void BM_ParseSiteB(benchmark::State& state) {
  static const std::string page = MakePage(false);
  size_t hits = 0;
  for (auto _ : state) {
    std::vector<lumo::LyricHit> found;
    lumo::ParseSiteB(kWord, page, &found);
    hits = found.size();
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["hits"] = static_cast<double>(hits);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

void BM_ParseSiteASongsWithoutArtist(benchmark::State& state) {
  static const std::string page = MakeSongsOnlyPage();
  for (auto _ : state) {
    std::vector<lumo::LyricHit> found;
    lumo::ParseSiteA(kWord, page, kBase, &found);
    benchmark::DoNotOptimize(found.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

BENCHMARK(BM_ParseSiteA)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseSiteB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseSiteASongsWithoutArtist)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
