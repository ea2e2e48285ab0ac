// Songs with Chinese names in every locale a Chinese listener may run:
// the real player under a UTF-8, a GBK and a BIG5 locale (made with
// localedef into the test media folder), songs named in UTF-8, GBK and
// BIG5 bytes. Each plays from the command line, from a later start's
// hand-over and from the saved playlist, and MPRIS tells its file:// URL
// (the path's own bytes, percent-encoded) and its texts.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <memory>

#include "desktop_support.h"
#include "platform/code_page.h"
#include "support/test_support.h"

namespace lumo {
namespace {

using test::WaitFor;

struct Locale {
  const char* name;
  const char* codeset;  // as iconv knows it
};

// A case prints as its locale's name.
void PrintTo(const Locale& l, std::ostream* out) { *out << l.name; }

const Locale kLocales[] = {{"C.UTF-8", "UTF-8"},
                           {"zh_CN.UTF-8", "UTF-8"},
                           {"zh_TW.UTF-8", "UTF-8"},
                           {"zh_CN.GBK", "GBK"},
                           {"zh_TW.BIG5", "BIG5"}};

std::string Encoded(const std::string& utf8, int codePage) {
  std::string out;
  EXPECT_TRUE(ConvertCodePage(kCodePageUtf8, codePage, utf8, &out)) << utf8;
  return out;
}

// playerctl prints in its own locale: a UTF-8 one, whatever the player's.
std::string Ctl(std::vector<std::string> args) {
  args.insert(args.begin(), {"env", "LC_ALL=C.UTF-8", "playerctl", "--player=lumo"});
  return test::Trim(test::Run(args).out);
}
bool CtlBecomes(const std::vector<std::string>& query, const std::string& value) {
  return WaitFor([&] { return Ctl(query) == value; });
}

// The file URL of a path, by Python's own quoting (an independent oracle).
std::string FileUrl(const std::string& path) {
  auto r = test::Run({"/usr/bin/python3", "-c",
                      "import sys, urllib.parse; sys.stdout.write('file://' + "
                      "urllib.parse.quote(sys.stdin.buffer.read(), safe='/-_.~'))"},
                     path);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

struct Song {
  std::string path;
  std::string title;  // what MPRIS must give as the title; "" when any text without "?" will do
  std::string artist, album;
};

class ChinesePathsTest : public ::testing::TestWithParam<Locale> {
 protected:
  void SetUp() override {
#ifndef LUMO_PLAYER_PATH
    GTEST_SKIP() << "the player is not built";
#else
    if (!test::HaveProgram("playerctl")) GTEST_SKIP() << "playerctl is not installed";
    if (!test::FileExists(test::TestData("long-he1.m4a"))) GTEST_SKIP() << "no test media";
    if (GetParam().name[0] != 'C' &&
        !std::filesystem::exists(test::TestData("locale") + "/" + GetParam().name))
      GTEST_SKIP() << GetParam().name << " was not made";
    display_ = std::make_unique<test::VirtualDisplay>();
    bus_ = std::make_unique<test::PrivateBus>();
    if (!display_->ok() || !bus_->ok()) GTEST_SKIP() << "no Xvfb or dbus-daemon";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::filesystem::copy_file(LUMO_PLAYER_PATH, dir_ / "lumo");
    MakeSongs();
#endif
  }
  void TearDown() override {
    if (player_) player_->Stop(SIGTERM);
  }

  void MakeSongs() {
    const std::string locale = GetParam().codeset;
    struct Name {
      std::string bytes;
      bool readable;  // the name decodes in this locale (UTF-8 decodes in every one)
    } names[] = {{"曲目 001", true},
                 {Encoded("曲目 002", kCodePageGbk), locale == "GBK"},
                 {Encoded("曲目 003", kCodePageBig5), locale == "BIG5"}};
    int n = 1;
    for (const Name& name : names) {
      Song song{test::CopyMedia(dir_, "long-he1.m4a", name.bytes + ".m4a"), "", "", ""};
      if (name.readable) song.title = "曲目 00" + std::to_string(n);
      songs_.push_back(song);
      ++n;
    }
    // Tags in simplified, traditional, Japanese and emoji, written by mutagen.
    Song tagged{test::CopyMedia(dir_, "long-he1.m4a", "標籤 tagged.m4a"), "周杰伦 叶惠美 🎵",
                "宇多田ヒカル", "晴天 頭髮"};
    auto r = test::Run({"/usr/bin/python3", "-c",
                        "import sys, mutagen.mp4 as m\n"
                        "f = m.MP4(sys.argv[1]); f['\\xa9nam'] = [sys.argv[2]]\n"
                        "f['\\xa9ART'] = [sys.argv[3]]; f['\\xa9alb'] = [sys.argv[4]]; f.save()",
                        tagged.path, tagged.title, tagged.artist, tagged.album});
    ASSERT_EQ(r.status, 0) << r.err;
    songs_.push_back(tagged);
  }

  std::vector<std::string> Command(const std::vector<std::string>& files) const {
    std::vector<std::string> argv = {"env", "LOCPATH=" + test::TestData("locale"),
                                     std::string("LC_ALL=") + GetParam().name, dir_ / "lumo"};
    argv.insert(argv.end(), files.begin(), files.end());
    return argv;
  }
  void StartPlayer(const std::vector<std::string>& files) {
    player_ = std::make_unique<test::BackgroundProcess>(Command(files));
    ASSERT_TRUE(WaitFor([] { return !Ctl({"status"}).empty(); })) << "the player never came";
  }
  void QuitPlayer() {
    auto quit = test::Run({"dbus-send", "--session", "--type=method_call",
                           "--dest=org.mpris.MediaPlayer2.lumo", "/org/mpris/MediaPlayer2",
                           "org.mpris.MediaPlayer2.Quit"});
    ASSERT_EQ(quit.status, 0) << quit.err;
    ASSERT_NE(player_->WaitEnd(std::chrono::seconds(30)), -1) << "the player still runs";
    player_.reset();
  }
  // The song plays, MPRIS gives its own path's URL and its texts.
  void ExpectPlaying(const Song& song, const std::string& how) {
    const std::string url = FileUrl(song.path);
    EXPECT_TRUE(CtlBecomes({"metadata", "xesam:url"}, url))
        << how << ": " << Ctl({"metadata", "xesam:url"}) << " instead of " << url;
    EXPECT_TRUE(CtlBecomes({"status"}, "Playing")) << how << ": " << url;
    const std::string title = Ctl({"metadata", "xesam:title"});
    if (!song.title.empty()) {
      EXPECT_EQ(title, song.title) << how;
    } else {
      EXPECT_FALSE(title.empty()) << how;
      EXPECT_EQ(title.find('?'), std::string::npos) << how << ": " << title;
    }
    if (!song.artist.empty()) {
      EXPECT_EQ(Ctl({"metadata", "xesam:artist"}), song.artist) << how;
      EXPECT_EQ(Ctl({"metadata", "xesam:album"}), song.album) << how;
    }
  }

  test::TempDir dir_;
  std::unique_ptr<test::VirtualDisplay> display_;
  std::unique_ptr<test::PrivateBus> bus_;
  std::unique_ptr<test::BackgroundProcess> player_;
  std::vector<Song> songs_;
};

TEST_P(ChinesePathsTest, EverySongPlaysFromTheCommandLine) {
  for (const Song& song : songs_) {
    StartPlayer({song.path});
    ExpectPlaying(song, "command line");
    QuitPlayer();
  }
}

// A later start hands its song over; the songs the running player took are
// all in its saved playlist, byte for byte, and play from there in the next
// run.
TEST_P(ChinesePathsTest, HandedOverSongsPlayAndComeBackFromTheSavedPlaylist) {
  StartPlayer({});
  for (const Song& song : songs_) {
    auto later = test::Run(Command({song.path}));
    EXPECT_EQ(later.status, 0) << later.err;
    ExpectPlaying(song, "hand-over");
  }
  QuitPlayer();
  const std::string ini = test::ReadFile(dir_ / "Lumo.ini");
  for (size_t i = 0; i < songs_.size(); ++i) {
    EXPECT_NE(ini.find("File000" + std::to_string(i) + "=" + songs_[i].path + "\r\n"),
              std::string::npos)
        << "row " << i << " not saved as its bytes";
  }
  StartPlayer({});
  Ctl({"play"});
  ExpectPlaying(songs_.back(), "saved playlist");  // the current song, the last handed over
  for (const Song& song : songs_) {
    if (&song == &songs_.back()) break;
    Ctl({"next"});
    ExpectPlaying(song, "saved playlist");
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, ChinesePathsTest, ::testing::ValuesIn(kLocales),
                         [](const ::testing::TestParamInfo<Locale>& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (c == '.' || c == '-') c = '_';
                           return name;
                         });

}  // namespace
}  // namespace lumo
