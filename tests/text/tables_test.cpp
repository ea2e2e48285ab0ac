// The shipped tables against independent oracles: iconv for the code
// tables, the opencc program over OpenCC's dictionaries (the version the
// tables are made from) for the simplified/traditional pairs, and the
// generator itself for the committed files.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "support/test_support.h"
#include "text/chinese_conversion.h"

namespace lumo {
namespace {

bool HaveProgram(const std::string& name) {
  return test::Run({"sh", "-c", "command -v " + name}).status == 0;
}

// One character of a code page as UTF-8, or "" when iconv does not map the
// code or maps it to the private use area.
std::string CharOf(const std::string& code, int codePage) {
  std::string utf16, utf8;
  if (!ConvertCodePage(codePage, kCodePageUtf16, code, &utf16) || utf16.size() != 2) return "";
  unsigned unit = static_cast<unsigned char>(utf16[0]) | static_cast<unsigned char>(utf16[1]) << 8;
  if (unit >= 0xE000 && unit <= 0xF8FF) return "";
  ConvertCodePage(kCodePageUtf16, kCodePageUtf8, utf16, &utf8);
  return utf8;
}

// The code of one UTF-8 character in a code page, "" when it has none.
std::string CodeOf(const std::string& utf8, int codePage) {
  std::string out;
  return ConvertCodePage(kCodePageUtf8, codePage, utf8, &out) && out.size() == 2 ? out : "";
}

const std::string kOpenccData = "/usr/local/share/opencc-1.4.2/data/dictionary/";

// One of OpenCC's text dictionaries in `dir` as the opencc program reads
// them (no comment lines); `reversed` swaps keys and values, as OpenCC's
// build does for the reverse variant lists.
std::string Dictionary(const test::TempDir& dir, const std::string& name, bool reversed = false) {
  std::istringstream in(test::ReadFile(kOpenccData + name + ".txt"));
  std::string out;
  std::map<std::string, std::string> reverse;
  for (std::string line; std::getline(in, line);) {
    size_t tab = line.find('\t');
    if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
    if (!reversed) {
      out += line + "\n";
      continue;
    }
    std::istringstream values(line.substr(tab + 1));
    for (std::string v; values >> v;) {
      std::string& keys = reverse[v];
      keys += (keys.empty() ? "" : " ") + line.substr(0, tab);
    }
  }
  for (const auto& [key, values] : reverse) out += key + "\t" + values + "\n";
  std::string path = dir / (name + (reversed ? "Rev" : "") + ".txt");
  test::WriteFile(path, out);
  return path;
}

// A character-by-character configuration: `first`, then `second`.
std::string CharacterConfig(const test::TempDir& dir, const std::string& first,
                            const std::string& second) {
  auto dict = [](const std::string& file) {
    return R"({"dict": {"type": "text", "file": ")" + file + R"("}})";
  };
  std::string path = dir / "config.json";
  test::WriteFile(path, std::string(R"({"name": "characters", "segmentation": {"type": "mmseg", )") +
                            R"("dict": {"type": "text", "file": ")" + first + R"("}}, )" +
                            R"("conversion_chain": [)" + dict(first) + ", " + dict(second) + "]}");
  return path;
}

// opencc over each character alone (one a line), OpenCC's character list
// of the direction then its Taiwan variants.
std::vector<std::string> Opencc(const std::string& direction,
                                const std::vector<std::string>& texts) {
  test::TempDir dir;
  std::string config = direction == "s2tw"
                           ? CharacterConfig(dir, Dictionary(dir, "STCharacters"),
                                             Dictionary(dir, "TWVariants"))
                           : CharacterConfig(dir, Dictionary(dir, "TWVariants", true),
                                             Dictionary(dir, "TSCharacters"));
  std::string input;
  for (const auto& t : texts) input += t + "\n";
  test::WriteFile(dir / "in.txt", input);
  test::CommandResult r =
      test::Run({"opencc", "-c", config, "-i", dir / "in.txt", "-o", dir / "out.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> out;
  std::istringstream lines(test::ReadFile(dir / "out.txt"));
  for (std::string line; std::getline(lines, line);) out.push_back(line);
  return out;
}

struct CodeSpace {
  int codePage;
  unsigned leadFirst, leadLast;
  bool (*isTrail)(unsigned);
};

std::vector<std::string> Codes(const CodeSpace& space) {
  std::vector<std::string> codes;
  for (unsigned lead = space.leadFirst; lead <= space.leadLast; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      if (space.isTrail(trail))
        codes.push_back({static_cast<char>(lead), static_cast<char>(trail)});
    }
  }
  return codes;
}

// Each assigned character maps to opencc's form of it when the target code
// page holds that, else to itself when the target holds it.
void CheckTable(const CodeSpace& from, int toCodePage, const std::string& config,
                void (*convert)(std::string&), const std::string& unassigned) {
  std::vector<std::string> codes = Codes(from), chars, assigned;
  for (const auto& code : codes) {
    std::string ch = CharOf(code, from.codePage);
    std::string entry = code;
    convert(entry);
    if (ch.empty()) {
      EXPECT_EQ(entry, unassigned) << "unassigned code";
      continue;
    }
    chars.push_back(ch);
    assigned.push_back(code);
  }
  std::vector<std::string> converted = Opencc(config, chars);
  ASSERT_EQ(converted.size(), chars.size());
  int checked = 0;
  for (size_t i = 0; i < chars.size(); ++i) {
    std::string expected = CodeOf(converted[i], toCodePage);
    if (expected.empty()) expected = CodeOf(chars[i], toCodePage);
    if (expected.empty()) continue;
    std::string entry = assigned[i];
    convert(entry);
    EXPECT_EQ(entry, expected) << chars[i] << " -> " << converted[i];
    ++checked;
  }
  EXPECT_GT(checked, 10000);
}

bool IsGbkTrail(unsigned t) { return t != 0x7F; }
bool IsBig5Trail(unsigned t) { return t <= 0x7E || t >= 0xA1; }

class TablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LoadConversionTables());
    if (!HaveProgram("opencc") || !test::FileExists(kOpenccData + "STCharacters.txt")) {
      GTEST_SKIP() << "opencc or OpenCC's dictionaries are not installed";
    }
  }
};

TEST_F(TablesTest, GbkToBig5TableFollowsIconvAndOpencc) {
  CheckTable({kCodePageGbk, 0x81, 0xFE, IsGbkTrail}, kCodePageBig5, "s2tw",
             static_cast<void (*)(std::string&)>(GbkToBig5), "\xA1\xBC");
}

TEST_F(TablesTest, Big5ToGbkTableFollowsIconvAndOpencc) {
  CheckTable({kCodePageBig5, 0xA1, 0xF9, IsBig5Trail}, kCodePageGbk, "tw2s",
             static_cast<void (*)(std::string&)>(Big5ToGbk), "\xA1\xA1");
}

TEST(TablesGeneratorTest, RegeneratesTheCommittedFiles) {
  if (!test::FileExists(kOpenccData + "STPhrases.txt") ||
      !test::FileExists("/usr/bin/python3") ||
      !test::FileExists("/usr/share/unicode/Unihan_Variants.txt.bz2")) {
    GTEST_SKIP() << "the source data is not installed";
  }
  test::TempDir dir;
  std::string source = test::SourceDir();
  test::CommandResult r = test::Run(
      {"/usr/bin/python3", source + "/tools/text-tables/make_text_tables.py", dir.path()});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* name : {"BIG52GBKS.bin", "GBKS2BIG5.bin", "BIG52GBKS.fix", "GBKS2BIG5.fix"}) {
    EXPECT_TRUE(test::ReadFile(dir / name) == test::ReadFile(source + "/resources/text/" + name))
        << name
        << " differs from a fresh build; sources now: " << test::ReadFile(dir / "SOURCES.txt");
  }
}

}  // namespace
}  // namespace lumo
