#include "settings/ini_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>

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
    std::string text;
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
  };
  TempDir dir;
  for (const auto& c : cases) {
    WriteFile(dir / "t.ini", c.text);
    IniFile ini;
    EXPECT_TRUE(ini.Load(dir / "t.ini")) << c.what;
    EXPECT_EQ(ini.sections, c.expected) << c.what;
    EXPECT_EQ(ini.modified, 0) << c.what;
  }
}

TEST(IniFileTest, MissingOrEmptyFileLoadsNothing) {
  TempDir dir;
  IniFile ini;
  ini.SetString("Old", "k", "v");
  EXPECT_FALSE(ini.Load(dir / "missing.ini"));
  EXPECT_TRUE(ini.sections.empty());
  WriteFile(dir / "empty.ini", "");
  EXPECT_FALSE(ini.Load(dir / "empty.ini"));
  EXPECT_FALSE(ini.Load(dir.path()));  // a folder
}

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
  EXPECT_FALSE(ini.GetString("S", "k", &out));
  EXPECT_EQ(out, "untouched");
  EXPECT_TRUE(ini.sections.empty());
  EXPECT_EQ(ini.SetString("S", "k", "v"), 1);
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
  ini.SetString("Main", "B", "2");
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
  EXPECT_EQ(ini.Save(dir / "o.ini"), 1);  // not modified: nothing written
  EXPECT_FALSE(test::FileExists(dir / "o.ini"));

  IniFile empty;
  empty.modified = 1;
  EXPECT_EQ(empty.Save(dir / "e.ini"), 1);
  EXPECT_TRUE(test::FileExists(dir / "e.ini"));
  EXPECT_EQ(ReadFile(dir / "e.ini"), "");

  ini.modified = 1;
  EXPECT_EQ(ini.Save(dir / "no/such/folder/o.ini"), 0);
  EXPECT_EQ(ini.modified, 0);
  EXPECT_EQ(ini.sections.size(), 1u);
}

TEST(IniFileTest, SaveAndLoadRoundTrip) {
  TempDir dir;
  IniFile ini;
  ini.SetString("Main", "OutputPath", "/home/u/\xD6\xD0\xCE\xC4 music");
  ini.SetInt("Main", "Volume", 37);
  ini.SetString("List", "File0000", "/a b/c.m4a|c.lrc");
  ini.SetString("", "", "");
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
  EXPECT_EQ(ReadWholeFile(dir / "n.txt", &text), 7u);
  EXPECT_EQ(text, "ab");
  EXPECT_EQ(ReadWholeFile(dir / "missing", &text), 0u);
  EXPECT_EQ(text, "ab");
  WriteFile(dir / "e.txt", "");
  EXPECT_EQ(ReadWholeFile(dir / "e.txt", &text), 0u);
  EXPECT_EQ(text, "");

  EXPECT_NE(WriteWholeFile("x\ny\r\n", dir / "w.txt"), 0);
  EXPECT_EQ(ReadFile(dir / "w.txt"), "x\ny\r\n");
  EXPECT_EQ(WriteWholeFile("x", dir / "missing/w.txt"), 0);
}

}  // namespace
}  // namespace lumo
