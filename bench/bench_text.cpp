// GBK -> BIG5 (character table + phrase fixes) and back over a 1 MB lyric
// corpus, against OpenCC's simplified-to-traditional conversion of the same
// text as UTF-8: the opencc program (as a user would run it, and minus its
// start-up) and the library in process; the loading of the tables; and,
// when OpenCC's test cases are at hand (LUMO_PEER_DATA), how often the
// conversion gives OpenCC's answers.
#include <benchmark/benchmark.h>
#include <opencc/opencc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "text/chinese_conversion.h"
#include "text/text_mode.h"

namespace {

// LRC-like lines of common GB2312 characters (level 1, B0A1-D7F9), with
// punctuation, until `size` bytes.
std::string MakeGbkLyrics(size_t size) {
  // The fixed seed gives the same corpus on every run, so timings of different runs compare.
  std::mt19937 random(5);
  std::string text;
  int second = 0;
  while (text.size() < size) {
    char tag[16];
    std::snprintf(tag, sizeof tag, "[%02d:%02d.00]", second / 60 % 100, second % 60);
    text += tag;
    ++second;
    int length = 6 + static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) {
      unsigned lead = 0xB0 + random() % (0xD7 - 0xB0 + 1);
      // Row D7 ends at trail byte F9, which leaves 89 characters; the other rows have the full 94,
      // A1 to FE.
      unsigned trail = 0xA1 + random() % (lead == 0xD7 ? 0xF9 - 0xA1 + 1 : 94);
      text += static_cast<char>(lead);
      text += static_cast<char>(trail);
      if (random() % 9 == 0) text += "\xA3\xAC";  // full-width comma
    }
    text += "\r\n";
  }
  return text;
}

const std::string& Corpus() {
  static const std::string corpus = MakeGbkLyrics(1 << 20);
  return corpus;
}

const std::string& CorpusUtf8() {
  // Converted once, on first use, and shared afterwards, so callers should touch it before they
  // start a clock if the conversion is not to be timed.
  static const std::string utf8 = [] {
    std::string out;
    lumo::ConvertCodePage(lumo::kCodePageGbk, lumo::kCodePageUtf8, Corpus(), &out);
    return out;
  }();
  return utf8;
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void BM_GbkToBig5AndBack(benchmark::State& state) {
  lumo::LoadConversionTables();
  std::string text;
  for (auto _ : state) {
    // Both conversions rewrite the string in place, so each round starts from a fresh copy; the
    // copying is part of the measured time.
    text = Corpus();
    lumo::GbkToBig5(text);
    lumo::Big5ToGbk(text);
    benchmark::DoNotOptimize(text.data());
  }
  // The corpus counts once per round although it is converted twice, so the rate shown is that of
  // the whole round trip.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Corpus().size()));
}
BENCHMARK(BM_GbkToBig5AndBack)->Unit(benchmark::kMillisecond);

// The same corpus as Unicode text, through the same tables both ways.
void BM_ToTraditionalAndBackUtf8(benchmark::State& state) {
  lumo::LoadConversionTables();
  for (auto _ : state) {
    std::string text = lumo::ToSimplified(lumo::ToTraditional(CorpusUtf8()));
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * CorpusUtf8().size()));
}
BENCHMARK(BM_ToTraditionalAndBackUtf8)->Unit(benchmark::kMillisecond);

void BM_OpenccLibraryS2t(benchmark::State& state) {
  opencc_t od = opencc_open("s2t.json");
  // opencc_open reports failure as -1 cast to the handle type, not as null.
  if (od == reinterpret_cast<opencc_t>(-1)) {
    state.SkipWithError("opencc cannot open s2t.json");
    return;
  }
  for (auto _ : state) {
    char* out = opencc_convert_utf8(od, CorpusUtf8().data(), CorpusUtf8().size());
    benchmark::DoNotOptimize(out);
    // The library allocates each result, and it must go back through the library's own free
    // function.
    opencc_convert_utf8_free(out);
  }
  opencc_close(od);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * CorpusUtf8().size()));
}
BENCHMARK(BM_OpenccLibraryS2t)->Unit(benchmark::kMillisecond);

// Start-up's share: parsing the four resources into tables and fix lists.
void BM_LoadConversionTables(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(lumo::LoadConversionTables());
}
BENCHMARK(BM_LoadConversionTables)->Unit(benchmark::kMillisecond);

// --- agreement with OpenCC's own test cases ----------------------------------

std::string ReadFile(const std::filesystem::path& path) {
  // Binary mode keeps the bytes as they are on disk; a file that does not open gives an empty
  // string.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The JSON string starting at the quote at `at` (the file has no escapes).
std::string StringAt(const std::string& json, size_t at) {
  size_t end = json.find('"', at + 1);
  return json.substr(at + 1, end - at - 1);
}

// Each case's input and its expected answers by conversion name.
struct Case {
  std::string input;
  std::map<std::string, std::string> expected;
};

// Scans for the key names instead of parsing JSON. Each "input" found starts a case, and its
// "expected" is searched for from there on, so the input has to come first within a case. The
// expected object must be flat, because the first closing brace ends it.
std::vector<Case> ReadCases(const std::string& json) {
  std::vector<Case> cases;
  for (size_t at = json.find("\"input\""); at != std::string::npos;
       at = json.find("\"input\"", at + 1)) {
    Case c;
    c.input = StringAt(json, json.find('"', json.find(':', at)));
    size_t open = json.find('{', json.find("\"expected\"", at));
    size_t close = json.find('}', open);
    for (size_t key = json.find('"', open); key < close; key = json.find('"', key)) {
      std::string name = StringAt(json, key);
      // Skips the name and its two quotes, so the search for the colon starts right behind the
      // key.
      size_t value = json.find('"', json.find(':', key + name.size() + 2));
      c.expected[name] = StringAt(json, value);
      // Moves past the value's closing quote; otherwise the loop's next search would take that
      // quote for the start of a key.
      key = json.find('"', value + 1) + 1;
    }
    cases.push_back(std::move(c));
  }
  return cases;
}

// Characters are counted in UTF-16 units, so one outside the basic plane counts as two.
struct Score {
  int lines = 0, rightLines = 0;
  long chars = 0, rightChars = 0;
};

// Converts UTF-8 `source` through the program's code pages; false when the
// source or the answer does not fit them.
bool Agree(const std::string& source, const std::string& expected, bool toTraditional,
           Score* score) {
  int from = toTraditional ? lumo::kCodePageGbk : lumo::kCodePageBig5;
  int to = toTraditional ? lumo::kCodePageBig5 : lumo::kCodePageGbk;
  std::string text, answer, ours, want;
  // Returns before the score is touched, so a line that the code pages cannot hold is left out
  // instead of counting as wrong.
  if (!lumo::ConvertCodePage(lumo::kCodePageUtf8, from, source, &text) ||
      !lumo::ConvertCodePage(lumo::kCodePageUtf8, to, expected, &answer)) {
    return false;
  }
  if (toTraditional) {
    lumo::GbkToBig5(text);
  } else {
    lumo::Big5ToGbk(text);
  }
  // Both sides are compared as UTF-16 because there each unit is two bytes, which lets the loop
  // below step through them evenly.
  lumo::ConvertCodePage(to, lumo::kCodePageUtf16, text, &ours);
  lumo::ConvertCodePage(lumo::kCodePageUtf8, lumo::kCodePageUtf16, expected, &want);
  ++score->lines;
  score->rightLines += ours == want;
  // The total is the length of the expected answer, so missing characters count as wrong: 4
  // matching units against 5 expected score 4 of 5. The comparison goes by position, so one
  // dropped character also shifts everything after it.
  score->chars += static_cast<long>(want.size() / 2);
  for (size_t i = 0; i + 2 <= want.size() && i + 2 <= ours.size(); i += 2) {
    score->rightChars += ours.compare(i, 2, want, i, 2) == 0;
  }
  return true;
}

void PrintScore(const char* name, const Score& s) {
  // The max with 1 avoids dividing by zero when no line was scored; 0 of 0 prints as 0.00 %.
  std::printf("%-16s lines %d/%d = %.2f %%   characters %ld/%ld = %.3f %%\n", name, s.rightLines,
              s.lines, 100.0 * s.rightLines / std::max(s.lines, 1), s.rightChars, s.chars,
              100.0 * s.rightChars / std::max(s.chars, 1L));
}

// Scores the conversion twice: over the short test cases in both directions, then over a long text
// line by line, to traditional only. Without testcases.json it prints a note and returns, and the
// timings still follow.
void ReportAccuracy() {
  const char* dir = std::getenv("LUMO_PEER_DATA");
  std::filesystem::path cases = dir ? std::filesystem::path(dir) / "opencc" : LUMO_PEER_OPENCC;
  if (!std::filesystem::exists(cases / "testcases.json")) {
    std::printf("OpenCC's test cases not found in %s: no accuracy figures\n", cases.c_str());
    return;
  }
  lumo::LoadConversionTables();
  std::vector<Case> all = ReadCases(ReadFile(cases / "testcases.json"));
  std::printf("agreement with OpenCC's test cases (lines that fit GBK and BIG5):\n");
  for (const char* name : {"s2t", "s2tw", "t2s", "tw2s"}) {
    Score score;
    for (const Case& c : all) {
      auto it = c.expected.find(name);
      // A case without an answer for this conversion is skipped. The first letter gives the
      // direction: s2t and s2tw go to traditional, t2s and tw2s to simplified.
      if (it != c.expected.end()) Agree(c.input, it->second, name[0] == 's', &score);
    }
    PrintScore(name, score);
  }
  for (const char* name : {"s2t", "s2tw"}) {
    std::istringstream source(ReadFile(cases / "us_constitution_zhs.txt"));
    std::istringstream answer(
        ReadFile(cases / (std::string("us_constitution_zhs.") + name + ".txt")));
    Score score;
    std::string line, expected;
    // Line n of the source is paired with line n of the answer, and the shorter file ends the
    // comparison.
    while (std::getline(source, line) && std::getline(answer, expected)) {
      Agree(line, expected, true, &score);
    }
    PrintScore((std::string(name) + " long text").c_str(), score);
  }
}

// Best of `runs` wall times of `command`.
double BestOf(int runs, const std::string& command) {
  // The minimum is kept because other work on the machine can only make a run slower. The start
  // value is just larger than any real time.
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    // One failed run gives up at once; the caller tells this -1 from a time by its sign.
    if (std::system(command.c_str()) != 0) return -1;
    best = std::min(best, Seconds(std::chrono::steady_clock::now() - start));
  }
  return best;
}

void CompareWithOpenccProgram() {
  lumo::LoadConversionTables();
  double ours = 1e9;
  for (int i = 0; i < 10; ++i) {
    std::string text = Corpus();
    // The clock starts after the corpus is copied, so unlike in the benchmark above only the two
    // conversions are timed.
    auto start = std::chrono::steady_clock::now();
    lumo::GbkToBig5(text);
    lumo::Big5ToGbk(text);
    ours = std::min(ours, Seconds(std::chrono::steady_clock::now() - start));
  }
  // The process id in the name keeps runs going on side by side out of each other's files.
  auto dir =
      std::filesystem::temp_directory_path() / ("lumo-bench-text-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // The unnamed stream closes at the end of the statement, so the text is completely on disk
  // before opencc reads it.
  std::ofstream(dir / "in.txt", std::ios::binary) << CorpusUtf8();
  std::ofstream(dir / "empty.txt", std::ios::binary) << "";
  std::string base = "opencc -c s2t -o " + (dir / "out.txt").string() + " -i ";
  double full = BestOf(3, base + (dir / "in.txt").string());
  // With an empty input the program does little beyond loading its dictionaries, so this time
  // stands for its start-up.
  double startup = BestOf(3, base + (dir / "empty.txt").string());
  std::filesystem::remove_all(dir);
  std::printf("corpus: %zu bytes GBK (%zu bytes UTF-8)\n", Corpus().size(), CorpusUtf8().size());
  std::printf("lumo GbkToBig5 + Big5ToGbk: %.2f ms\n", ours * 1e3);
  if (full < 0) {
    std::printf("opencc program not available\n");
    return;
  }
  std::printf("opencc -c s2t (one direction): %.2f ms, %.2f ms without its %.2f ms start-up\n",
              full * 1e3, (full - startup) * 1e3, startup * 1e3);
  // Our time covers both directions and opencc's only one. With 60 ms in full, 40 ms start-up and
  // 5 ms for ours, this prints 12.0x and 4.0x.
  std::printf("speed-up: %.1fx against the program, %.1fx against its conversion alone\n",
              full / ours, (full - startup) / ours);
}

}  // namespace

int main(int argc, char** argv) {
  // The two reports run before the benchmark flags are read, so they are printed whatever filter
  // is given.
  ReportAccuracy();
  CompareWithOpenccProgram();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
