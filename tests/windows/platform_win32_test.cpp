// The Win32 services behind the platform interfaces, run under wine.
#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "convert/conversion_paths.h"
#include "platform/code_page.h"
#include "platform/file_replacement.h"
#include "platform/file_system.h"
#include "platform/input_file.h"
#include "platform/mapped_file.h"
#include "platform/new_files.h"
#include "platform/path_form.h"
#include "platform/path_presence.h"
#include "platform/process_info.h"
#include "platform/win32/wide_text.h"
#include "settings/settings.h"
#include "shell/wiring/wiring.h"

namespace lumo {
namespace {

// Checks text conversion, path forms, file services and program lookup against what Windows itself
// reports. The conversion and path tests are tables run through one loop. The file tests share a
// fixture that makes a folder for each test and removes it afterwards, and they set up their files
// with ReplaceFileContents, so a fault there shows in nearly all of them. Some results are
// compared with direct wide-character calls, so that the platform layer is not only checked
// against itself.
const std::string kGbkChinese = "\xD6\xD0\xCE\xC4";  // "中文"
// The same two characters as above and below in another encoding, so one text can be converted
// into, out of and between the code pages.
const std::string kBig5Chinese = "\xA4\xA4\xA4\xE5";
const std::string kUtf8Chinese = "\xE4\xB8\xAD\xE6\x96\x87";

TEST(Win32CodePage, ManifestMakesUtf8TheAnsiCodePage) {
  // 65001 is the number Windows gives UTF-8. With it as the process's code page, the narrow "A"
  // calls take and return UTF-8.
  EXPECT_EQ(GetACP(), 65001u);
  EXPECT_EQ(AnsiCodePage(), kCodePageUtf8);
}

TEST(Win32CodePage, ConvertsLikeTheLinuxBuild) {
  struct Case {
    const char* name;
    int from, to;
    std::string in, out;
    // What ConvertCodePage must return: false as soon as something had to become "?". The output
    // is still complete then: the four bytes of the emoji give one "?", so "a", emoji, "b" becomes
    // "a?b", and a lead byte with nothing after it gives "ab?".
    bool exact;
  } cases[] = {
      {.name = "gbk",
       .from = kCodePageGbk,
       .to = kCodePageUtf8,
       .in = kGbkChinese,
       .out = kUtf8Chinese,
       .exact = true},
      {.name = "to-gbk",
       .from = kCodePageUtf8,
       .to = kCodePageGbk,
       .in = kUtf8Chinese,
       .out = kGbkChinese,
       .exact = true},
      {.name = "big5",
       .from = kCodePageBig5,
       .to = kCodePageUtf8,
       .in = kBig5Chinese,
       .out = kUtf8Chinese,
       .exact = true},
      {.name = "gbk-big5",
       .from = kCodePageGbk,
       .to = kCodePageBig5,
       .in = kGbkChinese,
       .out = kBig5Chinese,
       .exact = true},
      {.name = "euro",
       .from = kCodePageGbk,
       .to = kCodePageUtf8,
       .in = "\x80",
       .out = "\xE2\x82\xAC",
       .exact = true},
      {.name = "emoji",
       .from = kCodePageUtf8,
       .to = kCodePageGbk,
       .in = "a\xF0\x9F\x8E\xB5"
             "b",
       .out = "a?b",
       .exact = false},
      {.name = "no-best-fit",
       .from = kCodePageUtf8,
       .to = kCodePageGbk,
       .in = "\xC3\x80",
       .out = "?",
       .exact = false},
      {.name = "bad-utf8",
       .from = kCodePageUtf8,
       .to = kCodePageGbk,
       .in = "a\xFF"
             "b",
       .out = "a?b",
       .exact = false},
      {.name = "lone-lead",
       .from = kCodePageGbk,
       .to = kCodePageUtf8,
       .in = "ab\xD6",
       .out = "ab?",
       .exact = false},
      {.name = "utf16",
       .from = kCodePageUtf8,
       .to = kCodePageUtf16,
       .in = "A\xE4\xB8\xAD",
       .out = std::string("A\0\x2D\x4E", 4),
       .exact = true},
      {.name = "utf16be",
       .from = kCodePageUtf16Be,
       .to = kCodePageUtf8,
       .in = std::string("\x4E\x2D\0A", 4),
       .out = "\xE4\xB8\xAD"
              "A",
       .exact = true},
      {.name = "gb18030",
       .from = kCodePageGb18030,
       .to = kCodePageUtf8,
       .in = kGbkChinese,
       .out = kUtf8Chinese,
       .exact = true},
      {.name = "gb18030-bad",
       .from = kCodePageGb18030,
       .to = kCodePageUtf8,
       .in = "a\x81\x30\xFF\x30",
       .out = "a?",
       .exact = false},
      {.name = "gb18030-past",
       .from = kCodePageGb18030,
       .to = kCodePageUtf8,
       .in = "\x84\x31\xA5\x30",
       .out = "?",
       .exact = false},
      {.name = "to-gb18030-lone",
       .from = kCodePageUtf16,
       .to = kCodePageGb18030,
       .in = std::string("\x00\xD8", 2),
       .out = "?",
       .exact = false},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(ConvertCodePage(c.from, c.to, c.in, &out), c.exact) << c.name;
    EXPECT_EQ(out, c.out) << c.name;
  }
}

TEST(Win32Paths, DrivesAndServersAreRoots) {
  struct Case {
    const char* typed;
    const char* inner;
    // How many bytes of the inner path are its root, the closing slash included: 3 for "C:/", 12
    // for "//nas/songs/". "C:a.m4a" has no slash after the drive, so it counts as relative, with
    // root 0 and no folder.
    size_t root;
    const char* folder;
  } cases[] = {
      {.typed = "C:\\Music\\a.m4a", .inner = "C:/Music/a.m4a", .root = 3, .folder = "C:/Music"},
      {.typed = "D:\\a.m4a", .inner = "D:/a.m4a", .root = 3, .folder = "D:/"},
      {.typed = "\\\\nas\\songs\\a.m4a",
       .inner = "//nas/songs/a.m4a",
       .root = 12,
       .folder = "//nas/songs/"},
      {.typed = "C:a.m4a", .inner = "C:a.m4a", .root = 0, .folder = ""},
      {.typed = "/tmp/a.m4a", .inner = "/tmp/a.m4a", .root = 1, .folder = "/tmp"},
      {.typed = "歌\\曲.m4a", .inner = "歌/曲.m4a", .root = 0, .folder = "歌"},
  };
  for (const auto& c : cases) {
    std::string inner = InnerPath(c.typed);
    EXPECT_EQ(inner, c.inner);
    EXPECT_EQ(PathRootLength(inner), c.root) << c.inner;
    // A folder that is itself a root keeps its slash ("D:/"), since "D:" alone would mean the
    // current folder on that drive; other folders lose theirs ("C:/Music").
    EXPECT_EQ(PathFolder(inner), c.folder) << c.inner;
  }
  EXPECT_EQ(FolderOf("C:/a.mp3"), "C:/");
  // An output folder ending in one slash or several must still give a single slash before the file
  // name.
  EXPECT_EQ(M4aPathFor("C:/Music/a.mp3", "D:/"), "D:/a.m4a");
  EXPECT_EQ(M4aPathFor("C:/Music/a.mp3", "D:/Out//"), "D:/Out/a.m4a");
  Settings settings;
  settings.outputMethod = OutputMethod::kUserFolder;
  // Typed with a backslash, as a user would have it in the settings; the options must hold the
  // inner form.
  settings.outputPath = "D:\\Converted";
  EXPECT_EQ(ConversionOptionsFromSettings(settings).outputFolder, "D:/Converted");
}

// Four-byte sequences (Python's GB18030 codec gives the bytes), in both
// directions, beside the two-byte ones GBK shares.
TEST(Win32CodePage, Gb18030FourByteSequences) {
  struct Case {
    const char* name;
    // Four-byte codes count upwards, the last byte running from 30 to 39 and the third from 81 to
    // FE, and skip characters that have a two-byte code. From U+0080 at 81 30 81 30, the yen at 81
    // 30 84 36 is 3 * 10 + 6 = 36 codes on, yet 37 characters on, because U+00A4 has two bytes.
    // U+FFFF ends this range at 84 31 A4 39; characters above it start again at 90 30 81 30.
    std::string utf8, gb18030;
  } cases[] = {
      {.name = "U+0080", .utf8 = "\xC2\x80", .gb18030 = "\x81\x30\x81\x30"},
      {.name = "yen", .utf8 = "\xC2\xA5", .gb18030 = "\x81\x30\x84\x36"},
      {.name = "cyrillic-dje", .utf8 = "\xD1\x92", .gb18030 = "\x81\x30\xD3\x30"},
      {.name = "U+FFFF", .utf8 = "\xEF\xBF\xBF", .gb18030 = "\x84\x31\xA4\x39"},
      {.name = "emoji", .utf8 = "\xF0\x9F\x98\x80", .gb18030 = "\x94\x39\xFC\x36"},
      {.name = "mixed",
       .utf8 = "a\xE4\xB8\xAD\xC3\xA9\xC2\xA5",
       .gb18030 = "a\xD6\xD0\xA8\xA6\x81\x30\x84\x36"},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_TRUE(ConvertCodePage(kCodePageUtf8, kCodePageGb18030, c.utf8, &out)) << c.name;
    EXPECT_EQ(out, c.gb18030) << c.name;
    // The string still holds the GB18030 bytes from the first conversion, so this also checks that
    // the output is replaced and not appended to.
    EXPECT_TRUE(ConvertCodePage(kCodePageGb18030, kCodePageUtf8, c.gb18030, &out)) << c.name;
    EXPECT_EQ(out, c.utf8) << c.name;
  }
}

// A folder of the test's own, under a name outside every ANSI code page
// but UTF-8, removed at the end.
class Win32Files : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // GetTempPathW ends its path with a backslash, so no separator is added. The process id keeps
    // runs at the same time out of each other's folders.
    dir_ = InnerPathOfWide(temp) + "lumo test 歌曲 ☃ & % '" + std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(MakeDirs(dir_ + "/深/层"));
  }
  void TearDown() override {
    std::error_code ec;
    // With an error code given, a failed removal is not thrown as an exception and does not fail
    // the test. The path is built from wide text, so the name does not depend on a code page.
    std::filesystem::remove_all(std::filesystem::path(WideOf(dir_)), ec);
  }
  std::string Read(const std::string& path) {
    std::string bytes;
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // a string cannot do.
    EXPECT_TRUE(ReadFileBytes(path, &bytes)) << path;
    return bytes;
  }
  std::string dir_;
};

TEST_F(Win32Files, NamesOutsideTheAnsiCodePageKeepTheirBytes) {
  const std::string path = dir_ + "/深/层/歌 ☃.txt";
  ASSERT_TRUE(ReplaceFileContents(path, "first"));
  EXPECT_TRUE(PathExists(path));
  EXPECT_TRUE(IsRegularFile(path));
  EXPECT_FALSE(IsRegularFile(dir_ + "/深"));
  EXPECT_TRUE(IsWritableDir(dir_ + "/深"));
  EXPECT_EQ(Read(path), "first");
  WIN32_FIND_DATAW found;
  // Asks Windows for the name as the disk holds it, so a name garbled the same way on writing and
  // on reading would still be noticed.
  HANDLE find = FindFirstFileW(WideOf(dir_ + "/深/层/*.txt").c_str(), &found);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  FindClose(find);
  EXPECT_EQ(Utf8OfWide(found.cFileName), "歌 ☃.txt");
}

TEST_F(Win32Files, ReplacementLeavesAnOpenReaderItsOldBytes) {
  const std::string path = dir_ + "/song.m4a";
  ASSERT_TRUE(ReplaceFileContents(path, "old bytes"));
  InputFile reader;
  ASSERT_TRUE(reader.Open(path));
  // Replacing must succeed although the reader has the file open, and the reader must go on with
  // the nine bytes it opened.
  ASSERT_TRUE(ReplaceFileContents(path, "the new version"));
  char buffer[32] = {};
  EXPECT_EQ(reader.Read(buffer, sizeof buffer), 9u);
  EXPECT_EQ(std::string(buffer), "old bytes");
  EXPECT_EQ(Read(path), "the new version");

  // Begin, Write and Commit are the steps for contents that come in pieces; until the last one,
  // readers of the path see the old file.
  FileReplacement replacement;
  ASSERT_TRUE(replacement.Begin(path));
  ASSERT_TRUE(replacement.Write("tagged", 6));
  EXPECT_EQ(Read(path), "the new version");  // untouched until Commit
  ASSERT_TRUE(replacement.Commit());
  EXPECT_EQ(Read(path), "tagged");
}

TEST_F(Win32Files, ReadOnlyFileIsRefusedUntilMadeWritable) {
  const std::string path = dir_ + "/read only.m4a";
  ASSERT_TRUE(ReplaceFileContents(path, "keep"));
  ASSERT_TRUE(SetFileAttributesW(WideOf(path).c_str(), FILE_ATTRIBUTE_READONLY));
  FileReplacement replacement;
  EXPECT_FALSE(replacement.Begin(path));
  // The refusal is reported as an errno value, not as a Windows error code.
  EXPECT_EQ(replacement.Error(), EACCES);
  EXPECT_EQ(Read(path), "keep");
  EXPECT_TRUE(MakeWritable(path));
  // The same object can begin again after a refusal. It is never committed, and it is destroyed
  // before TearDown removes the folder.
  EXPECT_TRUE(replacement.Begin(path));
}

TEST_F(Win32Files, NewFilesNeverReplaceOne) {
  const std::string taken = dir_ + "/a.wav", other = dir_ + "/b.wav";
  ASSERT_TRUE(ReplaceFileContents(taken, "A"));
  int error = 0;
  EXPECT_EQ(CreateNewFile(taken, &error), nullptr);
  EXPECT_EQ(error, EEXIST);
  std::FILE* file = CreateNewFile(other, &error);
  ASSERT_NE(file, nullptr);
  std::fputs("B\n", file);
  std::fclose(file);
  EXPECT_EQ(Read(other), "B\n");  // binary: no "\r" added
  // Both names exist here, so the rename has to fail and leave the target's bytes alone.
  EXPECT_FALSE(RenameNoReplace(other, taken));
  EXPECT_EQ(Read(taken), "A");
  EXPECT_TRUE(RenameNoReplace(other, dir_ + "/c.wav"));
  EXPECT_FALSE(PathExists(other));
}

TEST_F(Win32Files, MappedFileHoldsTheBytes) {
  const std::string path = dir_ + "/深/mapped.bin";
  // 70003 bytes span many memory pages and go past 64 KiB, so reading "end" at offset 70000 shows
  // that the whole file is mapped, not just its start.
  ASSERT_TRUE(ReplaceFileContents(path, std::string(70000, 'x') + "end"));
  MappedFile mapped;
  ASSERT_TRUE(mapped.Open(path, 70003));
  EXPECT_EQ(mapped.Bytes().size(), 70003u);
  EXPECT_EQ(mapped.Bytes().substr(70000), "end");
  MappedFile small, folder;
  // One byte more than the file has is refused, and so is a folder.
  EXPECT_FALSE(small.Open(path, 70004));
  EXPECT_FALSE(folder.Open(dir_));
}

TEST_F(Win32Files, PresenceOfManyPathsInOneFolder) {
  for (int i = 0; i < 20; ++i)
    ASSERT_TRUE(ReplaceFileContents(dir_ + "/歌 " + std::to_string(i) + ".m4a", "x"));
  struct Case {
    std::string path;
    bool exists;
  } cases[] = {
      {.path = dir_ + "/歌 3.m4a", .exists = true},
      {.path = dir_ + "/歌 19.m4a", .exists = true},
      {.path = dir_ + "/歌 20.m4a", .exists = false},
      {.path = dir_ + "/深", .exists = true},
      {.path = dir_ + "/歌 3.M4A", .exists = true},  // Windows names ignore the letter case
      {.path = dir_ + "/深/层", .exists = true},
      {.path = dir_ + "/深/no.m4a", .exists = false},
  };
  // Every path is gathered before the lookup is built: the twenty files, then the cases, two of
  // which repeat a file already asked for.
  std::vector<std::string> asked;
  for (int i = 0; i < 20; ++i) asked.push_back(dir_ + "/歌 " + std::to_string(i) + ".m4a");
  for (const auto& c : cases) asked.push_back(c.path);
  // These views point into the strings of the list above, so it must not grow or change from here
  // on.
  std::vector<std::string_view> views(asked.begin(), asked.end());
  PathPresence presence(views);
  for (const auto& c : cases) EXPECT_EQ(presence.Exists(c.path), c.exists) << c.path;
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(presence.Exists(asked[i])) << asked[i];
}

TEST(Win32Process, ProgramFolderAndProgramsUseForwardSlashes) {
  std::string dir = ExecutableDir();
  EXPECT_EQ(dir.find('\\'), std::string::npos) << dir;
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  // Skips the folder and the slash after it, which leaves the program's file name.
  std::string name = InnerPathOfWide(self).substr(dir.size() + 1);
  // Drops the four characters of ".exe": a program asked for by its bare name must be found beside
  // this one, with the extension put back.
  EXPECT_EQ(FindProgram(name.substr(0, name.size() - 4)), dir + "/" + name);
  // "cmd" is Windows' own shell, so the search must also reach beyond the program's folder; a name
  // found nowhere gives an empty string.
  EXPECT_NE(FindProgram("cmd"), "");
  EXPECT_EQ(FindProgram("no-such-program-here"), "");
  EXPECT_GE(ProcessCpuSeconds(), 0.0);
}

}  // namespace
}  // namespace lumo
