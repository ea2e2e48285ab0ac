/*
 * Exercises IniFile in memory and through files in temporary folders, comparing its sections, its
 * modified flag and the exact bytes it writes. Load and Parse fill the sections, but can leave one
 * named section as raw text; lookups and output must then match those of a parsed store, and a
 * change or ParseDeferred parses it. Setters leave the modified flag alone, so a test sets it by
 * hand before Save, which writes nothing without it and clears it on success. The whole-file
 * helpers are checked last, for their return values and what they leave in the caller's string.
 */
#include "settings/ini_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

#include "support/test_support.h"

namespace lumo {
namespace {

using Sections = std::map<std::string, IniSection>;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Each case is written to a real file and read with IniFile::Load.
TEST(IniFileTest, LoadsTheGrammarAsWritten) {
  struct Case {
    const char* what;
    // Texts holding a NUL are built with an explicit length, as a plain literal would end at it.
    // The last case has 6 bytes of header and key plus 65530 of value, 65536 in all: a whole
    // number of 4096-byte pages, so no spare byte follows the text in its last page.
    std::string text;
    // Quotes are removed when a value both starts and ends with one, so a lone quote becomes empty
    // while an unclosed one before "a" is kept.
    Sections expected;
  } cases[] = {
      {"spaces are kept around =", "[Main]\r\nKey = Value\r\n", {{"Main", {{"Key ", " Value"}}}}},
      {"split at the first =",
       "[M]\nA=B=C\n=x\nx=\n",
       {{"M", {{"A", "B=C"}, {"", "x"}, {"x", ""}}}}},
      {"quotes",
       "[Q]\nx=\"a b\"\ny=\"a\nz=\"\nw=\"\"\nv=a\"b\"\n",
       {{"Q", {{"x", "a b"}, {"y", "\"a"}, {"z", ""}, {"w", ""}, {"v", "a\"b\""}}}}},
      {"no comment syntax", "[S]\n; note=1\n", {{"S", {{"; note", "1"}}}}},
      {"header with a trailing space is no header",
       "[A]\na=1\n[Main] \nk=v\n",
       {{"A", {{"a", "1"}, {"k", "v"}}}}},
      {"trailing-space header before any section", "[Main] \nk=v\n", {}},
      {"empty section name", "[]\nk=v\n", {{"", {{"k", "v"}}}}},
      {"brackets inside a name", "[a]b]\nk=v\n", {{"a]b", {{"k", "v"}}}}},
      {"keys before any header are lost", "k=v\n[S]\na=1\n", {{"S", {{"a", "1"}}}}},
      {"a NUL byte ends the text", std::string("[S]\na=1\n\0b=2\n", 14), {{"S", {{"a", "1"}}}}},
      {"CR, LF and mixtures end lines",
       "\r\n[S]\r\n\r\na=1\rb=2\n\n\rc=3\r\nd=4",
       {{"S", {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}}}},
      {"first of repeated keys wins", "[S]\na=1\na=2\n", {{"S", {{"a", "1"}}}}},
      {"repeated header joins the earlier section",
       "[S]\na=1\n[T]\nt=1\n[S]\nb=2\na=3\n",
       {{"S", {{"a", "1"}, {"b", "2"}}}, {"T", {{"t", "1"}}}}},
      {"names are case-sensitive",
       "[Main]\na=1\n[main]\nA=2\n",
       {{"Main", {{"a", "1"}}}, {"main", {{"A", "2"}}}}},
      {"lines without = are ignored", "[S]\nnoequals\n[x\na=1\n", {{"S", {{"a", "1"}}}}},
      {"GBK bytes pass through", "[S]\n\xD6\xD0=\xCE\xC4\n", {{"S", {{"\xD6\xD0", "\xCE\xC4"}}}}},
      // Large files (a long playlist) are read another way.
      {"a NUL byte ends a large text",
       std::string("[S]\na=1\n\0b=2\n", 14) + std::string(70000, 'x'),
       {{"S", {{"a", "1"}}}}},
      {"a large file ends its last line, at a page's end",
       "[S]\nk=" + std::string(65536 - 6, 'v'),
       {{"S", {{"k", std::string(65536 - 6, 'v')}}}}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    WriteFile(dir / "t.ini", c.text);
    IniFile ini;
    // Success means the file had content, not that a section was found: the case with no valid
    // header expects true and an empty map.
    EXPECT_TRUE(ini.Load(dir / "t.ini")) << c.what;
    EXPECT_EQ(ini.sections, c.expected) << c.what;
    EXPECT_EQ(ini.modified, 0) << c.what;
    // A section left unparsed reads, writes and parses as it would have.
    for (const auto& [name, section] : c.expected) {
      if (name.empty()) continue;  // no section deferred
      IniFile later;
      // Each named section takes a turn at being the deferred one while the rest of the file is
      // parsed as usual.
      EXPECT_TRUE(later.Load(dir / "t.ini", name)) << c.what;
      // The map entry holds no keys yet, so the lookups below have to be answered from the raw
      // text.
      EXPECT_TRUE(later.sections[name].empty()) << c.what << " " << name;
      IniSection seen;
      later.VisitSection(name, [&](std::string_view k, std::string_view v) {
        // The views are copied because they do not own their text. emplace keeps the value already
        // there, which agrees with the rule that the first of repeated keys wins.
        seen.emplace(std::string(k), std::string(v));
      });
      EXPECT_EQ(seen, section) << c.what << " " << name;
      for (const auto& [key, value] : section) {
        std::string out;
        EXPECT_TRUE(later.GetString(name, key, &out)) << c.what << " " << key;
        EXPECT_EQ(out, value) << c.what << " " << key;
      }
      // Compared before ParseDeferred, while the section is still raw: its output must already be
      // sorted, merged and free of repeated keys like that of the parsed store.
      EXPECT_EQ(later.Text(), ini.Text()) << c.what << " " << name;
      later.ParseDeferred();
      EXPECT_EQ(later.sections, c.expected) << c.what << " " << name;
    }
  }
}

// The section kept unparsed is parsed before it changes; cleared, its
// lines are gone; saved, it is written whole.
TEST(IniFileTest, ADeferredSectionChangesAsAParsedOne) {
  TempDir dir;
  // The List section comes in two pieces around Main, so deferring it has to collect both, in
  // order.
  const std::string text = "[List]\r\nFile0000=a\r\nFile0001=b\r\n[Main]\r\nk=1\r\n[List]\r\nFile0002=c\r\n";
  WriteFile(dir / "t.ini", text);
  IniFile ini;
  ASSERT_TRUE(ini.Load(dir / "t.ini", "List"));
  // Setting one key must parse the kept lines first; otherwise File0000 and File0002 would be
  // missing from the map.
  ini.SetString("List", "File0001", "B");
  EXPECT_EQ(ini.sections["List"], (IniSection{{"File0000", "a"}, {"File0001", "B"}, {"File0002", "c"}}));

  // Loading again replaces the whole store, so the "B" set above is gone.
  ASSERT_TRUE(ini.Load(dir / "t.ini", "List"));
  EXPECT_TRUE(ini.ClearSection("List"));
  // Parsing after the clear must not bring the old lines back. The section itself remains, written
  // as a header and a blank line.
  ini.ParseDeferred();
  EXPECT_TRUE(ini.sections["List"].empty());
  EXPECT_EQ(ini.Text(), "[List]\r\n\r\n[Main]\r\nk=1\r\n\r\n");

  ASSERT_TRUE(ini.Load(dir / "t.ini", "List"));
  // Changes a different section, so List is still raw when it is saved and its two pieces are
  // written under one header.
  ini.SetString("Main", "k", "2");
  ini.modified = 1;
  const IniFile copy = ini;  // shares the kept text
  ASSERT_EQ(ini.Save(dir / "t.ini"), 1);
  EXPECT_EQ(ReadFile(dir / "t.ini"),
            "[List]\r\nFile0000=a\r\nFile0001=b\r\nFile0002=c\r\n\r\n[Main]\r\nk=2\r\n\r\n");
  // The save replaced the very file the kept text was loaded from, and the copy must still produce
  // the full text afterwards.
  EXPECT_EQ(copy.Text(), ReadFile(dir / "t.ini"));

  IniFile parsed;
  // Parse can defer a section too, with no file involved; a key missing from the raw lines is
  // reported as missing.
  parsed.Parse(std::string("[List]\nx=1\n"), "List");
  std::string out;
  EXPECT_TRUE(parsed.GetString("List", "x", &out));
  EXPECT_EQ(out, "1");
  EXPECT_FALSE(parsed.GetString("List", "y", &out));
}

TEST(IniFileTest, MissingOrEmptyFileLoadsNothing) {
  TempDir dir;
  IniFile ini;
  // Gives the store old content, to show that a failed Load still empties it rather than leaving
  // stale settings.
  ini.SetString("Old", "k", "v");
  EXPECT_FALSE(ini.Load(dir / "missing.ini"));
  EXPECT_TRUE(ini.sections.empty());
  WriteFile(dir / "empty.ini", "");
  // An empty file counts as a failed load, just like a missing one or a folder.
  EXPECT_FALSE(ini.Load(dir / "empty.ini"));
  EXPECT_FALSE(ini.Load(dir.path()));  // a folder
}

// The default is for a missing key or section. A value that is present but has no leading number,
// such as "abc" or an empty one, gives 0 and not 55. Numbers too large for an int stop at INT_MAX
// or INT_MIN instead of wrapping.
TEST(IniFileTest, GetIntReadsLikeAtoi) {
  IniFile ini;
  struct Case {
    std::string value;
    int expected;
  } cases[] = {{"abc", 0},
               {" 42x", 42},
               {"-7", -7},
               {"+5", 5},
               {"\t\n 12", 12},
               {"", 0},
               {"- 3", 0},
               {"007", 7},
               {"99999999999", INT_MAX},
               {"-99999999999", INT_MIN},
               {"2147483647", INT_MAX}};
  for (const auto& c : cases) {
    ini.SetString("Main", "Volume", c.value);
    EXPECT_EQ(ini.GetInt("Main", "Volume", 55), c.expected) << "'" << c.value << "'";
  }
  EXPECT_EQ(ini.GetInt("Main", "Missing", 55), 55);
  EXPECT_EQ(ini.GetInt("Nope", "Volume", -1), -1);
}

TEST(IniFileTest, LookupsCreateNothingAndSettersDoNotMarkModified) {
  IniFile ini;
  std::string out = "untouched";
  // A failed lookup leaves the caller's string alone, so a caller can put its default there
  // beforehand.
  EXPECT_FALSE(ini.GetString("S", "k", &out));
  EXPECT_EQ(out, "untouched");
  EXPECT_TRUE(ini.sections.empty());
  EXPECT_EQ(ini.SetString("S", "k", "v"), 1);
  // SetInt returns the number it stored, so a result of 0 means that 0 was set, not that the call
  // failed.
  EXPECT_EQ(ini.SetInt("S", "n", -42), -42);
  EXPECT_EQ(ini.SetInt("S", "z", 0), 0);
  EXPECT_EQ(ini.modified, 0);
  EXPECT_FALSE(ini.GetString("S", "missing", &out));
  EXPECT_EQ(out, "untouched");
  EXPECT_TRUE(ini.GetString("S", "n", &out));
  EXPECT_EQ(out, "-42");
  EXPECT_TRUE(ini.GetString("S", "z", &out));
  EXPECT_EQ(out, "0");
  EXPECT_FALSE(ini.ClearSection("Missing"));
  EXPECT_EQ(ini.sections.count("Missing"), 0u);
}

TEST(IniFileTest, SavesSortedSectionsAndKeys) {
  TempDir dir;
  IniFile ini;
  ini.SetString("Main", "b", "1");
  // Names sort by byte value, so "B" comes before "a" and "a" before "b", and the two cases remain
  // separate keys.
  ini.SetString("Main", "B", "2");
  // Quotes in a stored value are written as they are. Loading this file would give q without them,
  // since Load strips a surrounding pair.
  ini.SetString("Main", "a", "\"q\"");
  ini.SetString("List", "File0000", "x");
  ini.SetString("Empty", "gone", "1");
  EXPECT_TRUE(ini.ClearSection("Empty"));
  ini.modified = 1;
  EXPECT_EQ(ini.Save(dir / "o.ini"), 1);
  EXPECT_EQ(ini.modified, 0);
  EXPECT_EQ(ReadFile(dir / "o.ini"),
            "[Empty]\r\n\r\n"
            "[List]\r\nFile0000=x\r\n\r\n"
            "[Main]\r\nB=2\r\na=\"q\"\r\nb=1\r\n\r\n");
}

TEST(IniFileTest, SaveWritesOnlyWhenModified) {
  TempDir dir;
  IniFile ini;
  ini.SetString("S", "k", "v");
  // The result 1 means that nothing failed, not that a file was written.
  EXPECT_EQ(ini.Save(dir / "o.ini"), 1);  // not modified: nothing written
  EXPECT_FALSE(test::FileExists(dir / "o.ini"));

  IniFile empty;
  // A modified store without sections does write, leaving a file of zero length.
  empty.modified = 1;
  EXPECT_EQ(empty.Save(dir / "e.ini"), 1);
  EXPECT_TRUE(test::FileExists(dir / "e.ini"));
  EXPECT_EQ(ReadFile(dir / "e.ini"), "");
}

// A save that could not write keeps the store modified, so the next save
// (once the cause is gone) writes it; no temporary file is left either way.
TEST(IniFileTest, AFailedSaveIsTriedAgain) {
  struct Case {
    const char* name;
    // block makes the folder unusable for the save and unblock removes the obstacle. In the second
    // case the folder at Lumo.ini has a child, so a file cannot simply take its place.
    std::function<void(const std::string&folder)> block, unblock;
  } cases[] = {
      {"missing folder", [](const std::string& f) { std::filesystem::remove(f); },
       [](const std::string& f) { std::filesystem::create_directory(f); }},
      {"a folder in the file's place",
       [](const std::string& f) { std::filesystem::create_directories(f + "/Lumo.ini/x"); },
       [](const std::string& f) { std::filesystem::remove_all(f + "/Lumo.ini"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // A folder inside the temporary one, so that a case can remove and recreate it.
    std::string folder = dir / "home";
    std::filesystem::create_directory(folder);
    IniFile ini;
    ini.SetString("Main", "Volume", "37");
    ini.modified = 1;
    c.block(folder);
    EXPECT_EQ(ini.Save(folder + "/Lumo.ini"), 0);
    // The flag has to survive the failure: had it been cleared, the second Save would return 1
    // without writing the volume.
    EXPECT_EQ(ini.modified, 1);
    c.unblock(folder);
    // Checked before the second save, so a temporary file left by the failed one would show up
    // here.
    EXPECT_EQ(test::FolderNames(folder), std::vector<std::string>{});
    EXPECT_EQ(ini.Save(folder + "/Lumo.ini"), 1);
    EXPECT_EQ(ini.modified, 0);
    EXPECT_EQ(ReadFile(folder + "/Lumo.ini"), "[Main]\r\nVolume=37\r\n\r\n");
  }
}

// Temporary files that earlier saves left behind when they were killed
// (any process number, any count) never stand in the way of a save.
TEST(IniFileTest, LeftoverTemporaryFilesDoNotBlockSaving) {
  TempDir dir;
  std::string path = dir / "Lumo.ini";
  // The test's own process number is included because those are the names a save made here could
  // run into.
  for (int pid : {static_cast<int>(::getpid()), 1, 2}) {
    for (int n = 0; n < 50; ++n) {
      WriteFile(path + ".tmp" + std::to_string(pid) + "-" + std::to_string(n), "half a save");
    }
  }
  // Counted rather than assumed to be 150, since the names coincide if the test itself runs as
  // process 1 or 2.
  size_t leftovers = test::FolderNames(dir.path()).size();
  IniFile ini;
  ini.SetString("Main", "Volume", "5");
  ini.modified = 1;
  ASSERT_EQ(ini.Save(path), 1);
  EXPECT_EQ(ReadFile(path), "[Main]\r\nVolume=5\r\n\r\n");
  // Just Lumo.ini is added: the save leaves the old files in place and no temporary file of its
  // own.
  EXPECT_EQ(test::FolderNames(dir.path()).size(), leftovers + 1);
}

TEST(IniFileTest, SaveAndLoadRoundTrip) {
  TempDir dir;
  IniFile ini;
  ini.SetString("Main", "OutputPath", "/home/u/\xD6\xD0\xCE\xC4 music");
  ini.SetInt("Main", "Volume", 37);
  ini.SetString("List", "File0000", "/a b/c.m4a|c.lrc");
  // Empty names are valid: this is written as "[]" with a line of just "=", and must load as an
  // empty key in an empty section.
  ini.SetString("", "", "");
  // The spaces belong to the key and the value, so neither writing nor loading may trim them.
  ini.SetString("x y", "k ", " v");
  ini.modified = 1;
  ASSERT_EQ(ini.Save(dir / "r.ini"), 1);
  IniFile back;
  ASSERT_TRUE(back.Load(dir / "r.ini"));
  EXPECT_EQ(back.sections, ini.sections);
}

TEST(IniFileTest, ReadWholeFileReportsTheFileLength) {
  TempDir dir;
  WriteFile(dir / "n.txt", std::string("ab\0cd\r\n", 7));
  std::string text = "old";
  // The result is the length of the file, 7 bytes, while the text stops before the NUL and holds
  // 2.
  EXPECT_EQ(ReadWholeFile(dir / "n.txt", &text), 7u);
  EXPECT_EQ(text, "ab");
  EXPECT_EQ(ReadWholeFile(dir / "missing", &text), 0u);
  // A missing file and an empty one both return 0. They differ in the string: the first leaves it
  // as it was, the second clears it.
  EXPECT_EQ(text, "ab");
  WriteFile(dir / "e.txt", "");
  EXPECT_EQ(ReadWholeFile(dir / "e.txt", &text), 0u);
  EXPECT_EQ(text, "");

  EXPECT_NE(WriteWholeFile("x\ny\r\n", dir / "w.txt"), 0);
  EXPECT_EQ(ReadFile(dir / "w.txt"), "x\ny\r\n");
  // The folder of the path must already exist; it is not created, and the result is 0.
  EXPECT_EQ(WriteWholeFile("x", dir / "missing/w.txt"), 0);
}

}  // namespace
}  // namespace lumo
