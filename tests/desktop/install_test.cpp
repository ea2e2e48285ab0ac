// The installed files: `cmake --install` into a folder of the test's own,
// checked with the desktop's validators; the Debian package's fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "desktop_support.h"
#include "platform/mpris_player.h"
#include "lumo_version.h"
#include "shell/frame/frame_layout.h"
#include "support/test_support.h"

namespace lumo {
namespace {

using test::TempDir;

// Installs the build tree once into a temporary prefix and checks the outcome with outside
// programs: the desktop validators, the installed tool itself, ldd and the Debian package tools.
// The one install is shared by the whole suite through static pointers, so a test must leave the
// files under the prefix as they are. The tests about the package run cpack again, each into a
// folder of its own, and read the .deb found there.
const std::string kMetainfo = "share/metainfo/io.github.lumo_player.Lumo.metainfo.xml";

class InstallTest : public ::testing::Test {
 protected:
  // GoogleTest calls this once, before the suite's first test. The command's result is kept, not
  // checked here, so that SetUp can show its output with each test.
  static void SetUpTestSuite() {
    prefix_ = new TempDir;
    install_ = new test::CommandResult(
        test::Run({"cmake", "--install", LUMO_BINARY_DIR, "--prefix", prefix_->path()}));
  }
  static void TearDownTestSuite() {
    delete install_;
    delete prefix_;
  }
  // A fatal failure in SetUp keeps the test body from running, so a failed install is reported as
  // such and not as a string of missing files.
  void SetUp() override { ASSERT_EQ(install_->status, 0) << install_->out << install_->err; }
  static std::string At(const std::string& relative) { return *prefix_ / relative; }

  // Both are null outside the span between SetUpTestSuite and TearDownTestSuite; At() dereferences
  // prefix_ and may be called only within it.
  static TempDir* prefix_;
  static test::CommandResult* install_;
};

TempDir* InstallTest::prefix_ = nullptr;
test::CommandResult* InstallTest::install_ = nullptr;

TEST_F(InstallTest, EveryFileLandsUnderThePrefix) {
  for (const char* file :
       {"bin/lumo-tool", "share/applications/lumo.desktop", kMetainfo.c_str(),
        "share/icons/hicolor/16x16/apps/lumo.png", "share/icons/hicolor/48x48/apps/lumo.png",
        "share/icons/hicolor/256x256/apps/lumo.png"}) {
    EXPECT_TRUE(test::FileExists(At(file))) << file;
  }
  // file reads the image's own header, so an icon of another size put into the 32x32 folder is
  // noticed.
  auto png = test::Run({"file", At("share/icons/hicolor/32x32/apps/lumo.png")});
  EXPECT_NE(png.out.find("PNG image data, 32 x 32, 8-bit/color RGBA"), std::string::npos)
      << png.out;
}

TEST_F(InstallTest, TheValidatorsAcceptTheDesktopEntryAndTheMetainfo) {
  auto desktop = test::Run({"desktop-file-validate", At("share/applications/lumo.desktop")});
  EXPECT_EQ(desktop.status, 0) << desktop.out << desktop.err;
  EXPECT_EQ(desktop.out + desktop.err, "") << "no warnings either";
  // --no-net keeps the result from depending on whether the metainfo's links can be reached.
  auto meta = test::Run({"appstreamcli", "validate", "--no-net", At(kMetainfo)});
  EXPECT_EQ(meta.status, 0) << meta.out << meta.err;
}

TEST_F(InstallTest, TheDesktopEntryStartsThePlayerWithFilesAndListsWhatItTakes) {
  std::string entry = test::ReadFile(At("share/applications/lumo.desktop"));
  // The newlines at both ends pin the whole line: a further argument after %F would fail.
  EXPECT_NE(entry.find("\nExec=lumo %F\n"), std::string::npos);
  EXPECT_NE(entry.find("\nIcon=lumo\n"), std::string::npos);
  // The same MIME types as the player tells the media controls.
  std::string line = entry.substr(entry.find("\nMimeType=") + 10);
  line = line.substr(0, line.find('\n'));
  std::string expected;
  // Each type is followed by a semicolon, the last one too: two types a and b give "a;b;". The
  // order counts as well.
  for (const std::string& type : PlayerMimeTypes()) expected += type + ";";
  EXPECT_EQ(line, expected);
  // The comparison above would still hold if a type vanished from both lists, so a few are asked
  // for by name.
  for (const char* type : {"audio/mp4", "audio/mpeg", "audio/flac", "video/x-msvideo"}) {
    EXPECT_NE(line.find(std::string(type) + ";"), std::string::npos) << type;
  }
}

TEST_F(InstallTest, AnInstalledPlayerKeepsItsSettingsInTheConfigFolder) {
  TempDir config;
  setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  auto where = test::Run({At("bin/lumo-tool"), "where"});
  // The child has inherited the variable by now. It is removed before the first ASSERT, which
  // could leave the test early and let the folder's path leak into later runs.
  unsetenv("XDG_CONFIG_HOME");
  ASSERT_EQ(where.status, 0) << where.err;
  EXPECT_NE(where.out.find("iniPath=" + config.path() + "/lumo/Lumo.ini\n"), std::string::npos)
      << where.out;
  EXPECT_NE(where.out.find("lyricsDir=" + config.path() + "/lumo/Lyrics\n"), std::string::npos)
      << where.out;
  // The build tree's program, writable and not installed, keeps them beside itself.
  auto built = test::Run({test::ToolPath(), "where"});
  EXPECT_EQ(built.out.find(config.path()), std::string::npos) << built.out;
#ifdef LUMO_PLAYER_PATH
  // Both name the player beside them: the installed one in the same
  // folder, the built one in the build tree's player folder.
  EXPECT_NE(where.out.find("programDir=" + At("bin") + "\n"), std::string::npos) << where.out;
  const std::string player = std::filesystem::path(LUMO_PLAYER_PATH).parent_path();
  EXPECT_NE(built.out.find("iniPath=" + player + "/Lumo.ini\n"), std::string::npos) << built.out;
#endif
}

TEST_F(InstallTest, TheDebianPackageNamesItsRuntimePackages) {
  TempDir out;
  auto pack = test::Run({"cpack", "-G", "DEB", "--config",
                         std::string(LUMO_BINARY_DIR) + "/CPackConfig.cmake", "-B", out.path()});
  ASSERT_EQ(pack.status, 0) << pack.out << pack.err;
  std::string deb = out / ("lumo_" LUMO_VERSION "_amd64.deb");
  auto fields = test::Run({"dpkg-deb", "-f", deb, "Package", "Depends"});
  ASSERT_EQ(fields.status, 0) << fields.err;
  // The 14 characters are "Package: lumo" and its newline, so a longer package name does not pass.
  EXPECT_EQ(fields.out.substr(0, 14), "Package: lumo\n");
  std::string depends = test::Trim(fields.out.substr(fields.out.find("Depends:") + 8));
  auto files = test::Run({"dpkg-deb", "-c", deb});
  for (const char* file : {"./usr/bin/lumo-tool", "./usr/share/applications/lumo.desktop",
                           "./usr/share/icons/hicolor/256x256/apps/lumo.png"}) {
    EXPECT_NE(files.out.find(file), std::string::npos) << file;
  }
  std::vector<std::string> names;
  std::stringstream list(depends);
  // Entries are split at commas and nothing else: a version such as "(>= 1)" or an alternative
  // would stay part of the name, and both the search below and dpkg-query would miss it.
  for (std::string name; std::getline(list, name, ',');) names.push_back(test::Trim(name));
  for (const char* needed :
       {"libfdk-aac2", "libsdl2-2.0-0", "libqt6widgets6", "libqt6dbus6", "qt6-qpa-plugins",
        "libtag1v5", "libsoundtouch1", "libcurl4", "fonts-wqy-zenhei", "fonts-arphic-uming",
        "fonts-dejavu-core", "ffmpeg", "fdkaac", "libxcb1", "ca-certificates"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), needed), names.end()) << needed;
  }
  // Each is a package this Debian knows.
  std::vector<std::string> query = {"dpkg-query", "-W", "-f=${Package}\\n"};
  query.insert(query.end(), names.begin(), names.end());
  auto known = test::Run(query);
  EXPECT_EQ(known.status, 0) << known.err;

  // Every library the installed programs link comes from a package the
  // Depends names, or from one that such a package depends on.
  std::vector<std::string> ofNamed = {"dpkg-query", "-W", "-f=${Depends},${Pre-Depends},"};
  ofNamed.insert(ofNamed.end(), names.begin(), names.end());
  // This list goes one step down: the named packages and what they directly depend on, not what
  // those need in turn.
  std::vector<std::string> brought = names;
  std::stringstream alternatives(test::Run(ofNamed).out);
  // An item such as "a (>= 2) | b" adds both a and b, since the first word of each choice is the
  // package and the version after it is dropped. Empty items, as from a package without
  // Pre-Depends, hold no word and add nothing.
  for (std::string item; std::getline(alternatives, item, ',');) {
    std::stringstream choices(item);
    for (std::string choice; std::getline(choices, choice, '|');) {
      std::stringstream words(choice);
      std::string package;
      if (words >> package) brought.push_back(package);
    }
  }
  // The files of the libraries each program links (as named in the
  // program, and where the loader finds them).
  std::vector<std::pair<std::string, std::string>> linkedFiles;
  // ldd also lists the libraries that other libraries pull in, but knows the paths; readelf names
  // just those the program itself asks for. Joining the two gives the direct libraries with their
  // files.
  for (const char* program : {"bin/lumo", "bin/lumo-tool"}) {
    auto linked = test::Run({"ldd", At(program)});
    ASSERT_EQ(linked.status, 0) << linked.err;
    std::stringstream lines(test::Run({"readelf", "-d", At(program)}).out);
    for (std::string line; std::getline(lines, line);) {
      auto open = line.find("Shared library: [");
      if (open == std::string::npos) continue;
      // 17 is the length of "Shared library: [", so the name between the brackets remains.
      std::string library = line.substr(open + 17, line.find(']', open) - open - 17);
      auto at = linked.out.find(library + " => /");
      if (at == std::string::npos) continue;  // the loader itself
      // Steps over the name and " => " to the slash; the path then runs to the next space, before
      // the load address.
      at += library.size() + 4;
      linkedFiles.emplace_back(library, linked.out.substr(at, linked.out.find(' ', at) - at));
    }
  }
  // With an empty list the loops below would pass without checking anything.
  ASSERT_FALSE(linkedFiles.empty());
  // One query for all; /lib is /usr/lib, and dpkg knows one of the two.
  std::vector<std::string> search = {"dpkg-query", "-S"};
  for (const auto& [library, path] : linkedFiles) {
    search.push_back(path);
    // "/usr/lib/x" is also asked for as "/lib/x", and "/lib/x" as "/usr/lib/x".
    search.push_back(path.rfind("/usr/", 0) == 0 ? path.substr(4) : "/usr" + path);
  }
  // dpkg-query reports failure when one of the paths has no owner, which is to be expected with
  // two spellings of each, so its status is not looked at.
  std::string owners = test::Run(search).out;
  for (const auto& [library, path] : linkedFiles) {
    // From the last "/lib/" on, both spellings are the same. The newline added in the search keeps
    // "libx.so.1" from matching "libx.so.1.2".
    std::string base = path.substr(path.rfind("/lib/"));
    auto at = owners.find(base + "\n");
    ASSERT_NE(at, std::string::npos) << path << " belongs to no package";
    auto lineStart = owners.rfind('\n', at);
    lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
    // An answer reads like "libx1:amd64: /usr/lib/libx.so.1"; the package is what stands before
    // the first colon of that line, without the architecture.
    std::string package = owners.substr(lineStart, owners.find(':', lineStart) - lineStart);
    EXPECT_NE(std::find(brought.begin(), brought.end(), package), brought.end())
        << library << " of " << package << ", which the Depends does not bring";
  }
}

TEST_F(InstallTest, ThePackageTheMetainfoAndTheWindowShowOneVersion) {
  TempDir out;
  auto pack = test::Run({"cpack", "-G", "DEB", "--config",
                         std::string(LUMO_BINARY_DIR) + "/CPackConfig.cmake", "-B", out.path()});
  ASSERT_EQ(pack.status, 0) << pack.out << pack.err;
  // The package is looked up by its ending and not by the expected name, so that a wrong version
  // in the file name shows up in the comparison below and not as a file that cannot be opened.
  auto listed = test::FolderNames(out.path());
  auto deb = std::find_if(listed.begin(), listed.end(),
                          [](const std::string& n) { return n.ends_with(".deb"); });
  ASSERT_NE(deb, listed.end());
  auto version = test::Run({"dpkg-deb", "-f", out / *deb, "Version"});
  ASSERT_EQ(version.status, 0) << version.err;
  EXPECT_EQ(test::Trim(version.out), LUMO_VERSION);
  EXPECT_EQ(*deb, "lumo_" LUMO_VERSION "_amd64.deb");
  // The closing quote belongs to the pattern, so a longer version that merely begins the same does
  // not match.
  EXPECT_NE(test::ReadFile(At(kMetainfo)).find("<release version=\"" LUMO_VERSION "\""),
            std::string::npos);
  EXPECT_EQ(std::string(kVersionText), "LumoMP4 " LUMO_VERSION);
}

// What Debian asks of a package: the manual pages, the change log and the
// copyright notices in place, and lintian without errors.
TEST_F(InstallTest, ThePackageCarriesItsManualPagesAndLintianFindsNoError) {
  TempDir out;
  auto pack = test::Run({"cpack", "-G", "DEB", "--config",
                         std::string(LUMO_BINARY_DIR) + "/CPackConfig.cmake", "-B", out.path()});
  ASSERT_EQ(pack.status, 0) << pack.out << pack.err;
  std::string deb = out / ("lumo_" LUMO_VERSION "_amd64.deb");
  auto files = test::Run({"dpkg-deb", "-c", deb});
  for (const char* file :
       {"./usr/share/man/man1/lumo.1.gz", "./usr/share/man/man1/lumo-tool.1.gz",
        "./usr/share/doc/lumo/copyright", "./usr/share/doc/lumo/changelog.gz"}) {
    EXPECT_NE(files.out.find(file), std::string::npos) << file;
  }
  // The "sh" after the script fills $0, which makes the page's path $1. The page comes from the
  // installed prefix, while the list above is the package's.
  auto page = test::Run({"sh", "-c", "zcat \"$1\" | MANWIDTH=80 man -l - | head -4", "sh",
                         At("share/man/man1/lumo.1.gz")});
  EXPECT_NE(page.out.find("lumo - small player for M4A songs"), std::string::npos) << page.out;
  // Its working files go into the test's folder, not /tmp.
  TempDir lintTemp;
  // Without --no-tag-display-limit lintian shortens long runs of the same tag, and the failure
  // message would lack some of them.
  auto lint = test::Run({"env", "TMPDIR=" + lintTemp.path(), "lintian", "--allow-root",
                         "--no-tag-display-limit", deb});
  EXPECT_EQ(lint.out.find("E: "), std::string::npos) << lint.out;
  // The status also catches a lintian that could not run at all, whose output would hold no "E: "
  // line either.
  EXPECT_EQ(lint.status, 0) << lint.out << lint.err;
}

}  // namespace
}  // namespace lumo
